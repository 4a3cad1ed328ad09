// The armory's shop items: prices, the buy button's enabled state, purchases, the owned view and the
// developer actions of the first gun offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>

#include "armory/BuyGear1.h"
#include "armory/BuyGear2.h"
#include "armory/BuyGear3.h"
#include "armory/BuyGun1.h"
#include "armory/BuyGun2.h"
#include "armory/BuyGun3.h"
#include "armory/BuyGun4.h"
#include "armory/BuyGun5.h"
#include "armory/EngineScene.h"
#include "localisation/Localisation.h"
#include "platform/prefs.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"

namespace hm {
namespace {

using componenttest::EngineScene;

// The parts of one offer panel, as the armory scene authors them.
struct Offer {
    GameObject* panel = nullptr;
    Button* buy = nullptr;
    GameObject* equipText = nullptr;
    GameObject* pricePanel = nullptr;
    GameObject* lock = nullptr;
    Text* priceText = nullptr;
    Text* counter = nullptr;

    // Not the opposite of ShowsForSale: a panel with only some parts switched satisfies neither.
    // Both read activeSelf, so they see each part's own switch, not its parent's.
    bool ShowsOwned() const {
        return !buy->gameObject()->activeSelf() && equipText->activeSelf() && !pricePanel->activeSelf() &&
               !lock->activeSelf();
    }
    bool ShowsForSale() const {
        return buy->gameObject()->activeSelf() && !equipText->activeSelf() && pricePanel->activeSelf() &&
               lock->activeSelf();
    }
};

// Builds the panel in its for-sale state: the button, price and lock are shown and the equip text
// is hidden. ShowsForSale therefore holds until an item changes something.
Offer MakeOffer(const std::string& name) {
    Offer o;
    o.panel = CreateObject(name);
    o.buy = CreateObject("BuyButton", o.panel)->AddComponent<Button>();
    o.equipText = CreateObject("EquipText", o.panel);
    o.equipText->SetActive(false);
    o.pricePanel = CreateObject("PricePanel", o.panel);
    // Sits under the price panel, so hiding that panel takes the label with it.
    o.priceText = CreateObject("priceText", o.pricePanel)->AddComponent<Text>();
    o.lock = CreateObject("LockPanal", o.panel);
    o.counter = CreateObject("Counter", o.panel)->AddComponent<Text>();
    return o;
}

// Wires an item that is bought once. It gets the price panel and the lock, which the owned view
// hides, but no stock counter.
template <class Item>
Item* OneTime(const Offer& o, int price) {
    auto* item = o.panel->AddComponent<Item>();
    item->WeaponPrice = price;
    item->BuyButton = o.buy;
    item->EquipText = o.equipText;
    item->priceText = o.priceText;
    item->pricePanel = o.pricePanel;
    item->LockPanal = o.lock;
    return item;
}

// Wires an item that can be bought repeatedly. It gets the stock counter but neither the price
// panel nor the lock, so those stay as MakeOffer left them.
template <class Item>
Item* Consumable(const Offer& o, int price) {
    auto* item = o.panel->AddComponent<Item>();
    item->WeaponPrice = price;
    item->BuyButton = o.buy;
    item->EquipText = o.equipText;
    item->priceText = o.priceText;
    item->TotalBoughtText = o.counter;
    return item;
}

// Money already in the store, as the main menu leaves it.
void StoreMoney(int money) {
    // SaveVariables writes from memory, so the amount must be set first. Tests that also need a
    // stock set it before calling this, so that it is in place when the save runs.
    Variables::playerMoney = money;
    SavedVariables::SaveVariables();
}

class ShopTest : public EngineScene {};

TEST_F(ShopTest, BuyButtonIsEnabledFromExactlyThePrice) {
    struct Case {
        int money;
        bool enabled;
    };
    // 1000 and 999 sit on either side of the price: having exactly enough enables the button, one
    // less does not.
    for (const Case c : {Case{1000, true}, Case{999, false}, Case{5000, true}, Case{0, false}}) {
        SCOPED_TRACE(c.money);
        StoreMoney(c.money);
        Offer offer;
        // The assignment inside the call fills the outer offer and passes it on, so the test keeps
        // the panel's parts after Load.
        Load([&] { OneTime<BuyGun3>(offer = MakeOffer("Gun3"), 1000); });
        Frames(1);
        EXPECT_EQ(offer.buy->interactable, c.enabled);
        // Too little money only disables the button; the panel still shows the item for sale.
        EXPECT_TRUE(offer.ShowsForSale());
    }
}

TEST_F(ShopTest, PriceLabelUsesTheLocalisedWord) {
    Offer gun, gear;
    Load([&] {
        OneTime<BuyGun4>(gun = MakeOffer("Gun4"), 3500);
        Consumable<BuyGear2>(gear = MakeOffer("Gear2"), 150);
    });
    Frames(1);
    const std::string word = Localisation::GetString("price");
    // rfind with position 0 tests for a leading '^', the sign of a missing key. Without this check
    // a missing word would match itself in the comparisons below.
    EXPECT_NE(word.rfind('^', 0), 0u) << "the English table has no \"price\"";
    EXPECT_EQ(gun.priceText->text, word + ": 3500");
    EXPECT_EQ(gear.priceText->text, word + ": 150");
}

TEST_F(ShopTest, BuyingAtExactlyThePriceLeavesZeroAndOwnsTheGun) {
    StoreMoney(1500);
    Offer offer;
    BuyGun3* item = nullptr;
    Load([&] { item = OneTime<BuyGun3>(offer = MakeOffer("Gun3"), 1500); });
    // Wired by hand so that the Tap below goes through the button's own click event instead of
    // calling buyGun directly.
    offer.buy->onClick.AddListener("BuyGun3.buyGun", [&] { item->buyGun(); });
    Frames(1);
    ASSERT_TRUE(offer.buy->interactable);

    ASSERT_TRUE(offer.buy->Tap());
    // 1500 - 1500 = 0: spending the last of the money is allowed.
    EXPECT_EQ(Variables::playerMoney, 0);
    EXPECT_EQ(PlayerPrefs::GetInt("IsGunSold3"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("playerMoney"), 0) << "the purchase is saved at once";

    Frames(1);
    EXPECT_FALSE(offer.buy->interactable) << "disabled from the next frame";
    EXPECT_FALSE(offer.ShowsOwned()) << "the owned view waits 0.1 s";
    // The owned view is switched on after a delay, so time has to pass, plus one frame, before it
    // can be checked.
    Seconds(0.1f);
    Frames(1);
    EXPECT_TRUE(offer.ShowsOwned());
    EXPECT_EQ(item->IsGunSold, 1);
}

TEST_F(ShopTest, OwnedGunShowsOwnedOnTheNextVisit) {
    PlayerPrefs::SetInt("IsGunSold5", 1);
    // Far more than the price of 4500, so a disabled button can only come from ownership.
    StoreMoney(100000);
    Offer offer;
    Load([&] { OneTime<BuyGun5>(offer = MakeOffer("Gun5"), 4500); });
    Frames(1);
    EXPECT_TRUE(offer.ShowsOwned());
    EXPECT_FALSE(offer.buy->interactable);
}

TEST_F(ShopTest, GunTwoIsOwnedEvenAfterAWipeAndItsBuyDoesNothing) {
    StoreMoney(9000);
    // The wipe also removes the money just stored, which is why the amount is put back in memory
    // on the next line.
    PlayerPrefs::DeleteAll();
    Variables::playerMoney = 9000;
    Offer offer;
    BuyGun2* item = nullptr;
    Load([&] { item = OneTime<BuyGun2>(offer = MakeOffer("Gun2"), 800); });
    Frames(1);
    EXPECT_TRUE(offer.ShowsOwned());
    // The store was empty before the load, so the flag must have been written during the load or
    // the first frame.
    EXPECT_EQ(PlayerPrefs::GetInt("IsGunSold2"), 1);
    EXPECT_FALSE(offer.buy->interactable);
    // Read just before the call, so the check does not depend on what loading the scene did to the
    // money.
    const int before = Variables::playerMoney;
    item->buyGun();
    EXPECT_EQ(Variables::playerMoney, before);
}

TEST_F(ShopTest, FlagOtherThanOneDisablesWithoutTheOwnedView) {
    // Neither unsold nor owned. Any non-zero flag blocks the sale, but only 1 brings up the owned
    // view.
    PlayerPrefs::SetInt("IsGearSold1", 2);
    StoreMoney(100000);
    Offer offer;
    BuyGear1* item = nullptr;
    Load([&] { item = OneTime<BuyGear1>(offer = MakeOffer("Gear1"), 800); });
    Frames(1);
    EXPECT_FALSE(offer.buy->interactable);
    EXPECT_TRUE(offer.ShowsForSale());
    EXPECT_EQ(item->IsGearSold, 2);
}

TEST_F(ShopTest, GearOneIsBoughtOnceUnderItsOwnFlag) {
    StoreMoney(2000);
    Offer offer;
    BuyGear1* item = nullptr;
    Load([&] { item = OneTime<BuyGear1>(offer = MakeOffer("Gear1"), 800); });
    Frames(1);
    // Called without the button: 2000 - 800 leaves 1200.
    item->buyGear();
    EXPECT_EQ(Variables::playerMoney, 1200);
    EXPECT_EQ(PlayerPrefs::GetInt("IsGearSold1"), 1);
    Seconds(0.2f);
    EXPECT_TRUE(offer.ShowsOwned());
    EXPECT_FALSE(offer.buy->interactable);
}

TEST_F(ShopTest, GrenadesCanBeBoughtAgainAndAgain) {
    // Starts at 3 rather than 0, so the final 6 shows that purchases add to the stock instead of
    // replacing it.
    Variables::totalGernades = 3;
    // Pays for exactly three purchases: 450, 300, 150, then 0.
    StoreMoney(3 * 150);
    Offer offer;
    BuyGear2* item = nullptr;
    Load([&] { item = Consumable<BuyGear2>(offer = MakeOffer("Gear2"), 150); });
    offer.buy->onClick.AddListener("BuyGear2.buyGear", [&] { item->buyGear(); });
    Frames(1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(offer.buy->interactable) << "purchase " << i + 1;
        ASSERT_TRUE(offer.buy->Tap());
        // The button is updated per frame, so one has to pass before its state means anything for
        // the next purchase.
        Frames(1);
    }
    EXPECT_EQ(Variables::totalGernades, 6);
    EXPECT_EQ(Variables::playerMoney, 0);
    // Disabled because the money ran out, not because of the flag, which was already set by the
    // first purchase.
    EXPECT_FALSE(offer.buy->interactable);
    EXPECT_EQ(offer.counter->text, Localisation::GetString("grenade_count") + " = 6");
    EXPECT_EQ(PlayerPrefs::GetInt("IsGearSold2"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("totalGernades"), 6);
    EXPECT_TRUE(offer.equipText->activeSelf());
}

TEST_F(ShopTest, HealthPackCounterFollowsTheStockEveryFrame) {
    Variables::totalHealthPacks = 2;
    StoreMoney(1000);
    Offer offer;
    BuyGear3* item = nullptr;
    Load([&] { item = Consumable<BuyGear3>(offer = MakeOffer("Gear3"), 200); });
    Frames(1);
    const std::string word = Localisation::GetString("health_pack_count");
    EXPECT_EQ(offer.counter->text, word + " = 2");
    item->buyGear();
    Frames(1);
    EXPECT_EQ(offer.counter->text, word + " = 3");
    EXPECT_EQ(Variables::playerMoney, 800);
    EXPECT_EQ(PlayerPrefs::GetInt("IsGearSold3"), 1);
    // Changed directly, with no purchase involved. The label can only follow if it is rebuilt from
    // the stock on each frame.
    Variables::totalHealthPacks = 0;  // spent elsewhere
    Frames(1);
    EXPECT_EQ(offer.counter->text, word + " = 0");
}

TEST_F(ShopTest, ReduceMoneyMayGoNegativeAndDisablesEveryOffer) {
    StoreMoney(3000);
    Offer gun1, gun3, gear2;
    BuyGun1* dev = nullptr;
    Load([&] {
        // All three offers cost just 10, so the starting 3000 enables every one and only the money
        // taken away can disable them.
        dev = OneTime<BuyGun1>(gun1 = MakeOffer("Gun1"), 10);
        OneTime<BuyGun3>(gun3 = MakeOffer("Gun3"), 10);
        Consumable<BuyGear2>(gear2 = MakeOffer("Gear2"), 10);
    });
    Frames(1);
    ASSERT_TRUE(gun1.buy->interactable);
    // Takes 5000 whatever is there: 3000 becomes -2000, and the debt is saved as well.
    dev->ReduceMoney();
    EXPECT_EQ(Variables::playerMoney, -2000);
    EXPECT_EQ(PlayerPrefs::GetInt("playerMoney"), -2000);
    Frames(1);
    EXPECT_FALSE(gun1.buy->interactable);
    EXPECT_FALSE(gun3.buy->interactable);
    EXPECT_FALSE(gear2.buy->interactable);
}

TEST_F(ShopTest, DeveloperActionsOfTheFirstOffer) {
    StoreMoney(100);
    // The stock and both settings start non-zero, so that ReduceHealth clearing them can be seen.
    Variables::totalHealthPacks = 4;
    Variables::SensitivityValue = 3.0f;
    Variables::SmoothnessValue = 0.3f;
    Offer offer;
    BuyGun1* dev = nullptr;
    Load([&] { dev = OneTime<BuyGun1>(offer = MakeOffer("Gun1"), 2000); });
    Frames(1);

    dev->AddMoney();
    // 100 + 10000 = 10100.
    EXPECT_EQ(Variables::playerMoney, 10100);
    EXPECT_EQ(PlayerPrefs::GetInt("playerMoney"), 10100);

    dev->Gun1Equiped();
    EXPECT_EQ(PlayerPrefs::GetInt("IsGun1Equiped"), 1);

    // Despite its name, this also clears the look settings and the money.
    dev->ReduceHealth();
    EXPECT_EQ(Variables::totalHealthPacks, 0);
    EXPECT_EQ(Variables::SensitivityValue, 0.0f);
    EXPECT_EQ(Variables::SmoothnessValue, 0.0f);
    EXPECT_EQ(Variables::playerMoney, 0);
    // The default of -1 tells a stored 0 apart from a key that was never written.
    EXPECT_EQ(PlayerPrefs::GetInt("totalHealthPacks", -1), 0);

    // A flag belonging to another offer, to show that the reset clears the whole store and not
    // only this gun's keys.
    PlayerPrefs::SetInt("IsGunSold4", 1);
    Variables::playerMoney = 777;
    dev->ResetButton();
    EXPECT_FALSE(PlayerPrefs::HasKey("IsGunSold4"));
    EXPECT_FALSE(PlayerPrefs::HasKey("IsGun1Equiped"));
    EXPECT_FALSE(PlayerPrefs::HasKey("playerMoney"));
    EXPECT_EQ(Variables::playerMoney, 777) << "the variables in memory are left as they are";
}

// A hand-edited store can hold any int: every purchase and developer action holds the sums at the int
// limits (the buy handlers are reached without the button too, as the back key and scripts do).
TEST_F(ShopTest, MoneyAndStocksFromTheStoreHoldAtTheIntLimits) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // Plain pointers to the items of the current round, filled inside Load and handed to the
    // case's action.
    struct Items {
        BuyGun1* gun1;
        BuyGun3* gun3;
        BuyGear2* grenades;
        BuyGear3* packs;
    };
    struct Case {
        const char* what;
        int money, grenades, packs;
        std::function<void(Items&)> act;
        int moneyAfter, grenadesAfter, packsAfter;
    };
    // Each sum that would pass an int limit must stop there: kMax - 5 plus 10000 gives kMax, and
    // kMin + 1 minus 1500 gives kMin. Ordinary sums stay exact, as in 1000 - 5000 = -4000. A full
    // stock stays full but the purchase is still paid for: 1000 - 150 = 850.
    const Case cases[] = {
        {"AddMoney at the top", kMax - 5, 3, 3, [](Items& i) { i.gun1->AddMoney(); }, kMax, 3, 3},
        {"ReduceMoney at the bottom", kMin + 10, 3, 3, [](Items& i) { i.gun1->ReduceMoney(); }, kMin, 3, 3},
        {"ReduceMoney still goes negative", 1000, 3, 3, [](Items& i) { i.gun1->ReduceMoney(); }, -4000, 3, 3},
        {"a gun bought at the bottom", kMin + 1, 3, 3, [](Items& i) { i.gun3->buyGun(); }, kMin, 3, 3},
        {"a grenade at the top of the stock", 1000, kMax, 3, [](Items& i) { i.grenades->buyGear(); }, 850, kMax, 3},
        {"a health pack at the top of the stock", kMin, 3, kMax, [](Items& i) { i.packs->buyGear(); }, kMin, 3,
         kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: wipe first, then set the stocks, then save, so nothing from the
        // previous case survives and the save sees this case's values.
        PlayerPrefs::DeleteAll();
        Variables::totalGernades = c.grenades;
        Variables::totalHealthPacks = c.packs;
        StoreMoney(c.money);
        Items items{};
        Load([&] {
            // The Offer is a temporary, but the item copies its pointers, so it can go once the
            // wiring is done.
            items.gun1 = OneTime<BuyGun1>(MakeOffer("Gun1"), 2000);
            items.gun3 = OneTime<BuyGun3>(MakeOffer("Gun3"), 1500);
            items.grenades = Consumable<BuyGear2>(MakeOffer("Gear2"), 150);
            items.packs = Consumable<BuyGear3>(MakeOffer("Gear3"), 200);
        });
        Frames(1);
        // Makes sure the extreme amount came through loading unchanged, so that any clamping seen
        // afterwards is the action's doing.
        ASSERT_EQ(Variables::playerMoney, c.money) << "read from the store";
        c.act(items);
        EXPECT_EQ(Variables::playerMoney, c.moneyAfter);
        EXPECT_EQ(Variables::totalGernades, c.grenadesAfter);
        EXPECT_EQ(Variables::totalHealthPacks, c.packsAfter);
        EXPECT_EQ(PlayerPrefs::GetInt("playerMoney"), c.moneyAfter) << "saved as shown";
        EXPECT_EQ(PlayerPrefs::GetInt("totalGernades"), c.grenadesAfter);
        EXPECT_EQ(PlayerPrefs::GetInt("totalHealthPacks"), c.packsAfter);
    }
}

TEST_F(ShopTest, WipeMakesABoughtGunForSaleAgainOnTheNextVisit) {
    StoreMoney(5000);
    Offer offer;
    BuyGun3* item = nullptr;
    Load([&] { item = OneTime<BuyGun3>(offer = MakeOffer("Gun3"), 1500); });
    Frames(1);
    item->buyGun();
    Seconds(0.2f);
    // The gun must really be owned before the wipe, or finding it for sale later would prove
    // nothing.
    ASSERT_TRUE(offer.ShowsOwned());
    PlayerPrefs::DeleteAll();
    // The wipe took the money too. Without this the button could stay disabled for lack of funds.
    StoreMoney(5000);
    // The second Load stands for the next visit. It refills offer with the new panel, while item
    // still refers to the gun of the first visit and is not used again.
    Load([&] { OneTime<BuyGun3>(offer = MakeOffer("Gun3"), 1500); });
    Frames(1);
    EXPECT_TRUE(offer.ShowsForSale());
    EXPECT_TRUE(offer.buy->interactable);
}

TEST(ShopPrices, DearestGunIsAFewMissionsAway) {
    const auto prices = DefaultShopPrices();
    int dearest = 0;
    // Entries 0 to 5 are the guns, 6 the one-time gear, 7 the grenade and 8 the health pack.
    for (int i = 0; i < 6; ++i) dearest = std::max(dearest, prices[static_cast<std::size_t>(i)]);
    // A mission of 20 kills at 30 to 70 a kill pays 600 to 1400.
    EXPECT_LE(dearest, 10 * 600);
    // The dearest gun must cost between 2800, two of the best-paid missions, and 6000, ten of the
    // worst-paid.
    EXPECT_GE(dearest, 2 * 1400);
    for (std::size_t i = 0; i < prices.size(); ++i) {
        if (i == 1) continue;  // gun 2 is never sold
        EXPECT_GT(prices[i], 0) << "offer " << i;
    }
    EXPECT_LT(prices[7], prices[6]) << "a grenade costs less than the one-time gear";
    EXPECT_LT(prices[8], prices[6]);
}

}  // namespace
}  // namespace hm
