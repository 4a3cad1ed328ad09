#include "scenes/MenuArmory.h"

#include <array>
#include <string>

#include "armory/BuyGear1.h"
#include "armory/BuyGear2.h"
#include "armory/BuyGear3.h"
#include "armory/BuyGun1.h"
#include "armory/BuyGun2.h"
#include "armory/BuyGun3.h"
#include "armory/BuyGun4.h"
#include "armory/BuyGun5.h"
#include "armory/BuyGun6.h"
#include "armory/GearEquip1.h"
#include "armory/GearEquip2.h"
#include "armory/GunEquip1.h"
#include "armory/GunEquip2.h"
#include "armory/GunEquip3.h"
#include "armory/GunEquip4.h"
#include "armory/GunEquip5.h"
#include "armory/GunEquip6.h"
#include "armory/WeaponsMenu.h"
#include "menus/MainMenuManager.h"
#include "scenes/MenuWidgets.h"

namespace hm::menuscenes {

namespace {

using namespace kit::colors;

constexpr Rect kShop{0, 84, kCanvasWidth, 636};
constexpr Rect kOffer{380, 236, 520, 450};
constexpr Rect kLoadout{924, 236, 316, 450};

struct OfferLook {
    const char* name;      // object name suffix and selector name
    const char* titleKey;  // localised name
    const char* sprite;    // picture drawn by the front-end
};

// Gun offer N stands for the gun of weapon index N-1 (MP5, Pistol, Knife, AK48, M16, Sniper).
constexpr std::array<OfferLook, 6> kGuns{{
    {"Gun1", "menu_gun_mp5", "gun_mp5"},
    {"Gun2", "menu_gun_pistol", "gun_pistol"},
    {"Gun3", "menu_gun_knife", "gun_knife"},
    {"Gun4", "menu_gun_ak48", "gun_ak48"},
    {"Gun5", "menu_gun_m16", "gun_m16"},
    {"Gun6", "menu_gun_sniper", "gun_sniper"},
}};
constexpr std::array<OfferLook, 3> kGear{{
    {"Gear1", "menu_gear_vest", "gear_vest"},
    {"Gear2", "menu_gear_grenade", "gear_grenade"},
    {"Gear3", "menu_gear_health", "gear_health"},
}};

// The armory's prices, in the order of the nine offers.
int PriceOf(const OfferLook& look) {
    const auto prices = DefaultShopPrices();
    const std::string n = look.name;
    const int index = n.rfind("Gun", 0) == 0 ? n.back() - '1' : 6 + (n.back() - '1');
    return prices[static_cast<std::size_t>(index)];
}

// The common look of an offer panel.
struct OfferParts {
    GameObject* panel;
    GameObject* pricePanel;
    Text* priceText;
    GameObject* lock;
    Button* buy;
    GameObject* equipText;
};

OfferParts OfferPanel(GameObject* tab, const OfferLook& look, bool shown, bool withLock) {
    OfferParts o{};
    o.panel = kit::Panel(look.name, tab, kOffer, kPanelLight, shown);
    AccentStrip(o.panel, kOffer);
    LocLabel("Title", o.panel, Rect{400, 250, 480, 50}, look.titleKey, 34.0f);
    GameObject* art = kit::Panel("Picture", o.panel, Rect{430, 310, 420, 180}, Color{0.10f, 0.12f, 0.16f, 1});
    art->GetComponent<Image>()->sprite = look.sprite;
    if (withLock) {
        o.lock = kit::Panel("LockPanal", o.panel, Rect{430, 310, 420, 180}, Color{0.02f, 0.03f, 0.05f, 0.7f});
        kit::Panel("LockIcon", o.lock, Rect{610, 370, 60, 60}, kText)->GetComponent<Image>()->sprite = "lock";
    }
    o.pricePanel = kit::Panel("PricePanel", o.panel, Rect{430, 505, 420, 44}, kPanel);
    o.priceText = kit::Label("priceText", o.pricePanel, Rect{430, 505, 420, 44}, "", 26.0f);
    o.buy = LocButton("BuyButton", o.panel, Rect{520, 600, 240, 70}, "menu_buy", kGood, 32.0f);
    o.equipText = kit::Panel("EquipText", o.panel, Rect{520, 600, 240, 70}, kPanel, false);
    LocLabel("Label", o.equipText, Rect{520, 600, 240, 70}, withLock ? "menu_owned" : "menu_bought", 30.0f,
             TextAlign::Center, kAccent);
    return o;
}

// The buy button's action: "BuyGunN.buyGun" for the guns, "BuyGearN.buyGear" for the gear.
template <class Item>
void BindBuy(Item* item, Button* buy, const std::string& className) {
    if constexpr (requires { item->buyGun(); }) {
        Bind(buy, className + ".buyGun", [item] { item->buyGun(); });
    } else {
        Bind(buy, className + ".buyGear", [item] { item->buyGear(); });
    }
}

template <class Item>
Item* OneTimeItem(GameObject* tab, const OfferLook& look, bool shown, const std::string& className) {
    OfferParts o = OfferPanel(tab, look, shown, true);
    auto* item = o.panel->AddComponent<Item>();
    BindBuy(item, o.buy, className);
    item->WeaponPrice = PriceOf(look);
    item->BuyButton = o.buy;
    item->EquipText = o.equipText;
    item->priceText = o.priceText;
    item->pricePanel = o.pricePanel;
    item->LockPanal = o.lock;
    return item;
}

template <class Item>
Item* ConsumableItem(GameObject* tab, const OfferLook& look, bool shown, const char* counterName,
                     const std::string& className) {
    OfferParts o = OfferPanel(tab, look, shown, false);
    o.equipText->SetRect(520, 560, 240, 32);
    auto* item = o.panel->AddComponent<Item>();
    BindBuy(item, o.buy, className);
    item->WeaponPrice = PriceOf(look);
    item->BuyButton = o.buy;
    item->EquipText = o.equipText;
    item->priceText = o.priceText;
    item->TotalBoughtText = kit::Label(counterName, o.panel, Rect{430, 555, 420, 40}, "", 26.0f);
    return item;
}

// One row of the loadout panel: the equip button with its lock picture and equipped mark.
template <class Marker>
void MarkerRow(GameObject* loadout, const std::string& name, const char* titleKey, float y,
               const std::string& handlerClass) {
    GameObject* row = kit::Group(name, loadout, Rect{kLoadout.x + 16, y, kLoadout.w - 32, 50});
    auto* marker = row->AddComponent<Marker>();
    Button* b = LocButton("GunButton", row, Rect{kLoadout.x + 16, y, 200, 50}, titleKey, kButton, 22.0f);
    // The caption keeps left of the lock drawn at the button's right end.
    b->gameObject()->FindChild("Text")->SetRect(kLoadout.x + 16, y, 160, 50);
    marker->GunButton = b;
    GameObject* lock = kit::Panel("LockImage", row, Rect{kLoadout.x + 16, y, 200, 50}, Color{0.02f, 0.03f, 0.05f, 0.72f});
    GameObject* icon = kit::Panel("LockIcon", lock, Rect{kLoadout.x + 180, y + 13, 24, 24}, kText);
    icon->GetComponent<Image>()->sprite = "lock";
    marker->LockImage = lock;
    marker->EquipedText = kit::Panel("EquipedText", row, Rect{kLoadout.x + 224, y + 8, 60, 34}, kGood, false);
    kit::Label("Check", marker->EquipedText, Rect{kLoadout.x + 224, y + 8, 60, 34}, "+", 24.0f);
    Bind(b, handlerClass + ".ShowEquipedText", [marker] { marker->ShowEquipedText(); });
}

}  // namespace

ArmoryParts BuildArmory(GameObject* parent, MainMenuManager* m) {
    ArmoryParts a{};
    GameObject* shop = kit::Panel("ShopPanal", parent, kShop, Color{0.06f, 0.07f, 0.10f, 1.0f}, false);
    a.shopPanal = shop;
    LocLabel("Heading", shop, Rect{40, 100, 500, 54}, "menu_armory", 40.0f, TextAlign::Left);
    a.backButton = LocButton("ShopBackButton", shop, Rect{1080, 100, 160, 52}, "menu_back", kDanger);
    Bind(a.backButton, "MainMenuManager.BackButtonPressed", [m] { m->BackButtonPressed(); });

    // Tabs: the highlight sits behind its tab button.
    a.gunsHighlight = kit::Panel("WeaponsPanalButtonBackG", shop, Rect{36, 162, 208, 60}, kAccent, true);
    a.gearHighlight = kit::Panel("GearsPanalButtonBackG", shop, Rect{256, 162, 208, 60}, kAccent, false);
    Button* gunsTab = LocButton("GunsTabButton", shop, Rect{40, 166, 200, 52}, "menu_tab_guns");
    Bind(gunsTab, "MainMenuManager.WeaponsPanalbuttonPressed", [m] { m->WeaponsPanalbuttonPressed(); });
    Button* gearTab = LocButton("GearTabButton", shop, Rect{260, 166, 200, 52}, "menu_tab_gear");
    Bind(gearTab, "MainMenuManager.GearsPanalbuttonPressed", [m] { m->GearsPanalbuttonPressed(); });

    auto* selector = shop->AddComponent<WeaponsMenu>();

    // Guns tab.
    GameObject* guns = kit::Group("WeaponsPanal", shop, Rect{0, 230, kCanvasWidth, 490}, true);
    a.weaponsPanal = guns;
    GameObject* gunLoadout = kit::Panel("Loadout", guns, kLoadout, kPanel);
    LocLabel("Heading", gunLoadout, Rect{kLoadout.x, kLoadout.y + 6, kLoadout.w, 40}, "menu_loadout", 28.0f);

    a.buyGun1 = OneTimeItem<BuyGun1>(guns, kGuns[0], true, "BuyGun1");
    selector->Gun1 = a.buyGun1->gameObject();
    selector->Gun2 = OneTimeItem<BuyGun2>(guns, kGuns[1], false, "BuyGun2")->gameObject();
    selector->Gun3 = OneTimeItem<BuyGun3>(guns, kGuns[2], false, "BuyGun3")->gameObject();
    selector->Gun4 = OneTimeItem<BuyGun4>(guns, kGuns[3], false, "BuyGun4")->gameObject();
    selector->Gun5 = OneTimeItem<BuyGun5>(guns, kGuns[4], false, "BuyGun5")->gameObject();
    selector->Gun6 = OneTimeItem<BuyGun6>(guns, kGuns[5], false, "BuyGun6")->gameObject();
    using GunFn = void (WeaponsMenu::*)();
    const std::array<GunFn, 6> gunFns{&WeaponsMenu::Gun1ButtonPressed, &WeaponsMenu::Gun2ButtonPressed,
                                      &WeaponsMenu::Gun3ButtonPressed, &WeaponsMenu::Gun4ButtonPressed,
                                      &WeaponsMenu::Gun5ButtonPressed, &WeaponsMenu::Gun6ButtonPressed};
    for (std::size_t i = 0; i < kGuns.size(); ++i) {
        Button* b = LocButton(std::string(kGuns[i].name) + "Button", guns,
                              Rect{40, 236.0f + static_cast<float>(i) * 76.0f, 310, 64}, kGuns[i].titleKey);
        GunFn fn = gunFns[i];
        Bind(b, "WeaponsMenu." + std::string(kGuns[i].name) + "ButtonPressed", [selector, fn] { (selector->*fn)(); });
    }
    const float rowY0 = kLoadout.y + 56;
    MarkerRow<GunEquip1>(gunLoadout, "GunEquip1", kGuns[0].titleKey, rowY0 + 0 * 62, "GunEquip1");
    MarkerRow<GunEquip2>(gunLoadout, "GunEquip2", kGuns[1].titleKey, rowY0 + 1 * 62, "GunEquip2");
    MarkerRow<GunEquip3>(gunLoadout, "GunEquip3", kGuns[2].titleKey, rowY0 + 2 * 62, "GunEquip3");
    MarkerRow<GunEquip4>(gunLoadout, "GunEquip4", kGuns[3].titleKey, rowY0 + 3 * 62, "GunEquip4");
    MarkerRow<GunEquip5>(gunLoadout, "GunEquip5", kGuns[4].titleKey, rowY0 + 4 * 62, "GunEquip5");
    MarkerRow<GunEquip6>(gunLoadout, "GunEquip6", kGuns[5].titleKey, rowY0 + 5 * 62, "GunEquip6");
    // Gun 2 is owned from the start: its row is authored unlocked.
    if (GameObject* row2 = gunLoadout->FindChild("GunEquip2")) {
        if (GameObject* lock = row2->FindChild("LockImage")) lock->SetActive(false);
    }

    // Gear tab.
    GameObject* gear = kit::Group("GearsPanal", shop, Rect{0, 230, kCanvasWidth, 490}, false);
    a.gearsPanal = gear;
    GameObject* gearLoadout = kit::Panel("Loadout", gear, kLoadout, kPanel);
    LocLabel("Heading", gearLoadout, Rect{kLoadout.x, kLoadout.y + 6, kLoadout.w, 40}, "menu_loadout", 28.0f);
    selector->Gear1 = OneTimeItem<BuyGear1>(gear, kGear[0], true, "BuyGear1")->gameObject();
    selector->Gear2 = ConsumableItem<BuyGear2>(gear, kGear[1], false, "GrenadeCount", "BuyGear2")->gameObject();
    selector->Gear3 = ConsumableItem<BuyGear3>(gear, kGear[2], false, "HealthPackCount", "BuyGear3")->gameObject();
    using GearFn = void (WeaponsMenu::*)();
    const std::array<GearFn, 3> gearFns{&WeaponsMenu::Gear1ButtonPressed, &WeaponsMenu::Gear2ButtonPressed,
                                        &WeaponsMenu::Gear3ButtonPressed};
    for (std::size_t i = 0; i < kGear.size(); ++i) {
        Button* b = LocButton(std::string(kGear[i].name) + "Button", gear,
                              Rect{40, 236.0f + static_cast<float>(i) * 76.0f, 310, 64}, kGear[i].titleKey);
        GearFn fn = gearFns[i];
        Bind(b, "WeaponsMenu." + std::string(kGear[i].name) + "ButtonPressed", [selector, fn] { (selector->*fn)(); });
    }
    MarkerRow<GearEquip1>(gearLoadout, "GearEquip1", kGear[0].titleKey, rowY0, "GearEquip1");
    MarkerRow<GearEquip2>(gearLoadout, "GearEquip2", kGear[1].titleKey, rowY0 + 62, "GearEquip2");
    return a;
}

}  // namespace hm::menuscenes
