// Gun offer 4 of the armory: a one-time item under the flag "IsGunSold4".
#pragma once

#include "armory/ShopItem.h"

namespace hm {

class BuyGun4 : public GunShopItem {
public:
    BuyGun4() : GunShopItem(4) {}
    void buyGun();
};

}  // namespace hm
