/*
 * Passes the buy action to Purchase(); the money and health actions change Variables in memory
 * first, then save them.
 */
#include "armory/BuyGun1.h"

#include "platform/math.h"
#include "platform/prefs.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"

namespace hm {

void BuyGun1::buyGun() { Purchase(); }

void BuyGun1::Gun1Equiped() { PlayerPrefs::SetInt("IsGun1Equiped", 1); }

// The sold flags go too, so an equip marker starting before they are rewritten reads 0.
void BuyGun1::ResetButton() { PlayerPrefs::DeleteAll(); }

void BuyGun1::AddMoney() {
    Variables::playerMoney = SaturatingAdd(Variables::playerMoney, 10000);
    SavedVariables::SaveVariables();
}

void BuyGun1::ReduceMoney() {
    // Zero is no floor here: 3000 becomes -2000.
    Variables::playerMoney = SaturatingSub(Variables::playerMoney, 5000);
    SavedVariables::SaveVariables();
}

void BuyGun1::ReduceHealth() {
    Variables::totalHealthPacks = 0;
    Variables::SensitivityValue = 0.0f;
    Variables::SmoothnessValue = 0.0f;
    Variables::playerMoney = 0;
    SavedVariables::SaveVariables();
}

}  // namespace hm
