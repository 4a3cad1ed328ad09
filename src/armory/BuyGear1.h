// Gear offer 1 of the armory: a one-time item under the flag "IsGearSold1".
#pragma once

#include "armory/ShopItem.h"

namespace hm {

class BuyGear1 : public OneTimeShopItem {
public:
    int IsGearSold = 0;
    BuyGear1() : OneTimeShopItem("IsGearSold1") {}
    void buyGear();

protected:
    int& SoldFlag() override { return IsGearSold; }
};

}  // namespace hm
