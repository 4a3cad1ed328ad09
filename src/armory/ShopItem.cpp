/*
 * Runs the buying side of the armory panels on top of the preference store and the shared player
 * money. A one-time item reads its flag again in each Update and sets the button from it, while a
 * consumable shows a stock that a purchase raises. Both purchases change the values in memory
 * first and save last.
 */
#include "armory/ShopItem.h"

#include "localisation/Localisation.h"
#include "platform/math.h"
#include "platform/prefs.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"

namespace hm {

namespace {

std::string PriceLabel(int price) { return Localisation::GetString("price") + ": " + std::to_string(price); }

}  // namespace

std::array<int, 9> DefaultShopPrices() {
    // BuyGun1 ... BuyGun6 (MP5, Pistol, Knife, AK48, M16, Sniper in the armory scene), the one-time gear
    // item, a grenade, a health pack.
    return {2000, 0, 1500, 3500, 4500, 6000, 800, 150, 200};
}

// ---------------------------------------------------------------------------------------------------
// One-time items

void OneTimeShopItem::RefreshPriceLabel() { priceText->text = PriceLabel(WeaponPrice); }

void OneTimeShopItem::Start() {
    RefreshPriceLabel();
    SavedVariables::Load();
    // Must come before the read below, so that an ownership flag stored by the hook is picked up
    // in this same Start.
    BeforeFlagRead();
    SoldFlag() = PlayerPrefs::GetInt(flagKey_, 0);
    if (SoldFlag() == 1) ShowOwned();
}

void OneTimeShopItem::Update() {
    RefreshPriceLabel();
    SoldFlag() = PlayerPrefs::GetInt(flagKey_, 0);
    // Purchase does not repeat these checks, so price and single sale are enforced here: at a
    // price of 2000, money of 2000 enables the button and 1999 does not.
    BuyButton->interactable = Variables::playerMoney >= WeaponPrice && SoldFlag() == 0;
}

void OneTimeShopItem::Purchase() {
    Variables::playerMoney = SaturatingSub(Variables::playerMoney, WeaponPrice);
    PlayerPrefs::SetInt(flagKey_, 1);
    // The flag is already stored, so the next Update disables the button while the panel still
    // waits for its change.
    StartCoroutine(WaitTToClick());
    SavedVariables::SaveVariables();
}

Task OneTimeShopItem::WaitTToClick() {
    co_await WaitForSeconds{0.1f};
    ShowOwned();
}

void OneTimeShopItem::ShowOwned() {
    BuyButton->gameObject()->SetActive(false);
    EquipText->SetActive(true);
    pricePanel->SetActive(false);
    LockPanal->SetActive(false);
}

// ---------------------------------------------------------------------------------------------------
// Consumables

void ConsumableShopItem::Start() {
    priceText->text = PriceLabel(WeaponPrice);
    SavedVariables::Load();
}

void ConsumableShopItem::Update() {
    TotalBoughtText->text = Localisation::GetString(counterKey_) + " = " + std::to_string(Stock());
    BuyButton->interactable = Variables::playerMoney >= WeaponPrice;
}

void ConsumableShopItem::Purchase() {
    Stock() = SaturatingAdd(Stock(), 1);
    Variables::playerMoney = SaturatingSub(Variables::playerMoney, WeaponPrice);
    PlayerPrefs::SetInt(flagKey_, 1);
    EquipText->SetActive(true);
    SavedVariables::SaveVariables();
}

}  // namespace hm
