// Gear offer 3 of the armory: health packs, bought one at a time into totalHealthPacks. Each purchase
// also sets "IsGearSold3".
#pragma once

#include "armory/ShopItem.h"

namespace hm {

class BuyGear3 : public ConsumableShopItem {
public:
    BuyGear3() : ConsumableShopItem("IsGearSold3", "health_pack_count") {}
    void buyGear();

protected:
    int& Stock() override;
};

}  // namespace hm
