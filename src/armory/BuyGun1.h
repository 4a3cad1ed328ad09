// Gun offer 1 of the armory: a one-time item under the flag "IsGunSold1".
#pragma once

#include "armory/ShopItem.h"

namespace hm {

class BuyGun1 : public GunShopItem {
public:
    BuyGun1() : GunShopItem(1) {}
    void buyGun();

    // Developer actions carried by the first offer.
    // Sets "IsGun1Equiped" to 1 (nothing reads it).
    void Gun1Equiped();
    // Deletes every key of the preference store; the variables in memory stay as they are.
    void ResetButton();
    // playerMoney + 10000, saved.
    void AddMoney();
    // playerMoney - 5000 (it may go negative), saved.
    void ReduceMoney();
    // Health packs, look sensitivity, look smoothness and money to 0, saved.
    void ReduceHealth();
};

}  // namespace hm
