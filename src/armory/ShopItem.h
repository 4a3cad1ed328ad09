// The common behaviour of the armory's offers. Every offer panel carries one shop item component:
// one-time items (the six guns and the first gear item) are bought once and owned for good, their
// ownership kept as an int flag in the preference store; consumables (grenades, health packs) can be
// bought any number of times and raise a stock in the game variables.
//
// The nine offer classes (BuyGun1 ... BuyGun6, BuyGear1 ... BuyGear3) derive from the two bases here
// and only say which flag key and which stock they use.
#pragma once

#include <array>
#include <string>

#include "platform/object.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace hm {

// One-time item: for sale until its flag reads 1, then shown as owned.
class OneTimeShopItem : public Component {
public:
    int WeaponPrice = 0;
    Button* BuyButton = nullptr;
    GameObject* EquipText = nullptr;   // the owned marker
    Text* priceText = nullptr;
    GameObject* pricePanel = nullptr;  // the object that carries the price label
    GameObject* LockPanal = nullptr;

    void Start() override;
    void Update() override;

    // Waits 0.1 s after a purchase, then shows the item as owned.
    Task WaitTToClick();

    // The preference key of the ownership flag ("IsGunSold3", "IsGearSold1" ...).
    const std::string& flagKey() const { return flagKey_; }

protected:
    explicit OneTimeShopItem(std::string flagKey) : flagKey_(std::move(flagKey)) {}

    // The flag field as the item names it (IsGunSold or IsGearSold).
    virtual int& SoldFlag() = 0;
    // Runs at start between the load of the variables and the read of the flag (gun 2 marks itself owned).
    virtual void BeforeFlagRead() {}

    // The purchase: pays, writes the flag, starts WaitTToClick and saves.
    void Purchase();
    // Buy button hidden, owned marker shown, price panel hidden, lock overlay hidden.
    void ShowOwned();
    void RefreshPriceLabel();

private:
    std::string flagKey_;
};

// Consumable item: each purchase adds one to a stock of the game variables.
class ConsumableShopItem : public Component {
public:
    int WeaponPrice = 0;
    int IsGearSold = 0;  // kept for the scene; the consumable logic does not use it
    Button* BuyButton = nullptr;
    GameObject* EquipText = nullptr;  // shown after a purchase
    Text* priceText = nullptr;
    Text* TotalBoughtText = nullptr;  // the stock counter

    void Start() override;
    void Update() override;

    const std::string& flagKey() const { return flagKey_; }

protected:
    ConsumableShopItem(std::string flagKey, std::string counterKey)
        : flagKey_(std::move(flagKey)), counterKey_(std::move(counterKey)) {}

    // The stock in the game variables that a purchase raises.
    virtual int& Stock() = 0;

    // Stock + 1, pays, writes the flag, shows EquipText, saves.
    void Purchase();

private:
    std::string flagKey_;
    std::string counterKey_;
};

// A gun offer: a one-time item whose flag field is IsGunSold.
class GunShopItem : public OneTimeShopItem {
public:
    int IsGunSold = 0;

protected:
    explicit GunShopItem(int gunNumber) : OneTimeShopItem("IsGunSold" + std::to_string(gunNumber)) {}
    int& SoldFlag() override { return IsGunSold; }
};

// Sensible prices for the nine offers, in the order BuyGun1 ... BuyGun6, BuyGear1, BuyGear2, BuyGear3.
// A kill pays 30 to 70 and a mission has 5 to 20 kills, so the dearest gun is a few missions' pay.
// Gun 2 is owned from the start; its price is never charged.
std::array<int, 9> DefaultShopPrices();

}  // namespace hm
