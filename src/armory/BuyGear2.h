// Gear offer 2 of the armory: grenades, bought one at a time into totalGernades. Each purchase also
// sets "IsGearSold2", which unlocks the grenade marker of the equip panel.
#pragma once

#include "armory/ShopItem.h"

namespace hm {

class BuyGear2 : public ConsumableShopItem {
public:
    BuyGear2() : ConsumableShopItem("IsGearSold2", "grenade_count") {}
    void buyGear();

protected:
    int& Stock() override;
};

}  // namespace hm
