// Gun offer 6 of the armory: a one-time item under the flag "IsGunSold6".
#pragma once

#include "armory/ShopItem.h"

namespace hm {

class BuyGun6 : public GunShopItem {
public:
    BuyGun6() : GunShopItem(6) {}
    void buyGun();
};

}  // namespace hm
