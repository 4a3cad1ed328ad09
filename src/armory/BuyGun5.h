// Gun offer 5 of the armory: a one-time item under the flag "IsGunSold5".
#pragma once

#include "armory/ShopItem.h"

namespace hm {

class BuyGun5 : public GunShopItem {
public:
    BuyGun5() : GunShopItem(5) {}
    void buyGun();
};

}  // namespace hm
