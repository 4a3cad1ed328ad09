// Gun offer 2 of the armory: owned from the start. Its start writes "IsGunSold2" = 1 before reading the
// flag, so it always shows as owned, also after a wipe of the store; its buy action does nothing.
#pragma once

#include "armory/ShopItem.h"

namespace hm {

class BuyGun2 : public GunShopItem {
public:
    BuyGun2() : GunShopItem(2) {}
    void buyGun() {}

protected:
    void BeforeFlagRead() override;
};

}  // namespace hm
