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

// An offer sold by the item's `buy` method (BuyGunN.buyGun, BuyGearN.buyGear), bound to its buy button.
template <class Item>
Item* OneTimeItem(GameObject* tab, const OfferLook& look, bool shown, handlers::Method<Item> buy) {
    OfferParts o = OfferPanel(tab, look, shown, true);
    auto* item = o.panel->AddComponent<Item>();
    Bind(o.buy, buy.On(item));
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
                     handlers::Method<Item> buy) {
    OfferParts o = OfferPanel(tab, look, shown, false);
    o.equipText->SetRect(520, 560, 240, 32);
    auto* item = o.panel->AddComponent<Item>();
    Bind(o.buy, buy.On(item));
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
               handlers::Method<Marker> show) {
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
    Bind(b, show.On(marker));
}

}  // namespace

ArmoryParts BuildArmory(GameObject* parent, MainMenuManager* m) {
    ArmoryParts a{};
    GameObject* shop = kit::Panel("ShopPanal", parent, kShop, Color{0.06f, 0.07f, 0.10f, 1.0f}, false);
    a.shopPanal = shop;
    LocLabel("Heading", shop, Rect{40, 100, 500, 54}, "menu_armory", 40.0f, TextAlign::Left);
    a.backButton = LocButton("ShopBackButton", shop, Rect{1080, 100, 160, 52}, "menu_back", kDanger);
    Bind(a.backButton, HM_HANDLER(m, MainMenuManager, BackButtonPressed));

    // Tabs: the highlight sits behind its tab button.
    a.gunsHighlight = kit::Panel("WeaponsPanalButtonBackG", shop, Rect{36, 162, 208, 60}, kAccent, true);
    a.gearHighlight = kit::Panel("GearsPanalButtonBackG", shop, Rect{256, 162, 208, 60}, kAccent, false);
    Button* gunsTab = LocButton("GunsTabButton", shop, Rect{40, 166, 200, 52}, "menu_tab_guns");
    Bind(gunsTab, HM_HANDLER(m, MainMenuManager, WeaponsPanalbuttonPressed));
    Button* gearTab = LocButton("GearTabButton", shop, Rect{260, 166, 200, 52}, "menu_tab_gear");
    Bind(gearTab, HM_HANDLER(m, MainMenuManager, GearsPanalbuttonPressed));

    auto* selector = shop->AddComponent<WeaponsMenu>();

    // Guns tab.
    GameObject* guns = kit::Group("WeaponsPanal", shop, Rect{0, 230, kCanvasWidth, 490}, true);
    a.weaponsPanal = guns;
    GameObject* gunLoadout = kit::Panel("Loadout", guns, kLoadout, kPanel);
    LocLabel("Heading", gunLoadout, Rect{kLoadout.x, kLoadout.y + 6, kLoadout.w, 40}, "menu_loadout", 28.0f);

    a.buyGun1 = OneTimeItem(guns, kGuns[0], true, HM_METHOD(BuyGun1, buyGun));
    selector->Gun1 = a.buyGun1->gameObject();
    selector->Gun2 = OneTimeItem(guns, kGuns[1], false, HM_METHOD(BuyGun2, buyGun))->gameObject();
    selector->Gun3 = OneTimeItem(guns, kGuns[2], false, HM_METHOD(BuyGun3, buyGun))->gameObject();
    selector->Gun4 = OneTimeItem(guns, kGuns[3], false, HM_METHOD(BuyGun4, buyGun))->gameObject();
    selector->Gun5 = OneTimeItem(guns, kGuns[4], false, HM_METHOD(BuyGun5, buyGun))->gameObject();
    selector->Gun6 = OneTimeItem(guns, kGuns[5], false, HM_METHOD(BuyGun6, buyGun))->gameObject();
    const std::array<handlers::Method<WeaponsMenu>, 6> gunPresses{
        HM_METHOD(WeaponsMenu, Gun1ButtonPressed), HM_METHOD(WeaponsMenu, Gun2ButtonPressed),
        HM_METHOD(WeaponsMenu, Gun3ButtonPressed), HM_METHOD(WeaponsMenu, Gun4ButtonPressed),
        HM_METHOD(WeaponsMenu, Gun5ButtonPressed), HM_METHOD(WeaponsMenu, Gun6ButtonPressed)};
    for (std::size_t i = 0; i < kGuns.size(); ++i) {
        Button* b = LocButton(std::string(kGuns[i].name) + "Button", guns,
                              Rect{40, 236.0f + static_cast<float>(i) * 76.0f, 310, 64}, kGuns[i].titleKey);
        Bind(b, gunPresses[i].On(selector));
    }
    const float rowY0 = kLoadout.y + 56;
    MarkerRow(gunLoadout, "GunEquip1", kGuns[0].titleKey, rowY0 + 0 * 62, HM_METHOD(GunEquip1, ShowEquipedText));
    MarkerRow(gunLoadout, "GunEquip2", kGuns[1].titleKey, rowY0 + 1 * 62, HM_METHOD(GunEquip2, ShowEquipedText));
    MarkerRow(gunLoadout, "GunEquip3", kGuns[2].titleKey, rowY0 + 2 * 62, HM_METHOD(GunEquip3, ShowEquipedText));
    MarkerRow(gunLoadout, "GunEquip4", kGuns[3].titleKey, rowY0 + 3 * 62, HM_METHOD(GunEquip4, ShowEquipedText));
    MarkerRow(gunLoadout, "GunEquip5", kGuns[4].titleKey, rowY0 + 4 * 62, HM_METHOD(GunEquip5, ShowEquipedText));
    MarkerRow(gunLoadout, "GunEquip6", kGuns[5].titleKey, rowY0 + 5 * 62, HM_METHOD(GunEquip6, ShowEquipedText));
    // Gun 2 is owned from the start: its row is authored unlocked.
    if (GameObject* row2 = gunLoadout->FindChild("GunEquip2")) {
        if (GameObject* lock = row2->FindChild("LockImage")) lock->SetActive(false);
    }

    // Gear tab.
    GameObject* gear = kit::Group("GearsPanal", shop, Rect{0, 230, kCanvasWidth, 490}, false);
    a.gearsPanal = gear;
    GameObject* gearLoadout = kit::Panel("Loadout", gear, kLoadout, kPanel);
    LocLabel("Heading", gearLoadout, Rect{kLoadout.x, kLoadout.y + 6, kLoadout.w, 40}, "menu_loadout", 28.0f);
    selector->Gear1 = OneTimeItem(gear, kGear[0], true, HM_METHOD(BuyGear1, buyGear))->gameObject();
    selector->Gear2 = ConsumableItem(gear, kGear[1], false, "GrenadeCount", HM_METHOD(BuyGear2, buyGear))->gameObject();
    selector->Gear3 =
        ConsumableItem(gear, kGear[2], false, "HealthPackCount", HM_METHOD(BuyGear3, buyGear))->gameObject();
    const std::array<handlers::Method<WeaponsMenu>, 3> gearPresses{HM_METHOD(WeaponsMenu, Gear1ButtonPressed),
                                                                   HM_METHOD(WeaponsMenu, Gear2ButtonPressed),
                                                                   HM_METHOD(WeaponsMenu, Gear3ButtonPressed)};
    for (std::size_t i = 0; i < kGear.size(); ++i) {
        Button* b = LocButton(std::string(kGear[i].name) + "Button", gear,
                              Rect{40, 236.0f + static_cast<float>(i) * 76.0f, 310, 64}, kGear[i].titleKey);
        Bind(b, gearPresses[i].On(selector));
    }
    MarkerRow(gearLoadout, "GearEquip1", kGear[0].titleKey, rowY0, HM_METHOD(GearEquip1, ShowEquipedText));
    MarkerRow(gearLoadout, "GearEquip2", kGear[1].titleKey, rowY0 + 62, HM_METHOD(GearEquip2, ShowEquipedText));
    return a;
}

}  // namespace hm::menuscenes
