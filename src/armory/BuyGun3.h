// Gun offer 3 of the armory: a one-time item under the flag "IsGunSold3".
#pragma once

#include "armory/ShopItem.h"

namespace hm {

class BuyGun3 : public GunShopItem {
public:
    BuyGun3() : GunShopItem(3) {}
    void buyGun();
};

}  // namespace hm
