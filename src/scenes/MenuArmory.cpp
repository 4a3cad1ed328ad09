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
#include "platform/layout.h"
#include "scenes/MenuWidgets.h"

namespace hm::menuscenes {

namespace {

using namespace kit::colors;
using namespace layout;

// Under the heading and the tabs, each tab holds three columns over the rest of the screen: the list of
// offers at the left, the loadout at the right and the offer shown between them, taking the room left.
constexpr float kTabTop = 146.0f;
constexpr float kListWidth = 310.0f, kLoadoutWidth = 316.0f, kMargin = 40.0f, kColumnsTop = 6.0f, kColumnsBottom = 34.0f;
constexpr float kOfferInset = kMargin + kListWidth + 30.0f;  // from either side of the tab
// The list's buttons, one under the other.
constexpr float kListPitch = 76.0f, kListButtonHeight = 64.0f;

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

// An offer: its name, its picture (with a lock over it until it is bought), its price and the buy button;
// the picture takes the height the offer has. `equipAt` is where the "Bought!" or "Owned" sign goes.
OfferParts OfferPanel(GameObject* tab, const OfferLook& look, bool shown, bool withLock, const RectAnchors& equipAt) {
    OfferParts o{};
    o.panel = kit::Panel(look.name, tab, Stretch(kOfferInset, kColumnsTop, kOfferInset, kColumnsBottom), kPanelLight, shown);
    AccentStrip(o.panel);
    LocLabel("Title", o.panel, StretchX(0, 14, 50, 20, 20), look.titleKey, 34.0f);
    const RectAnchors picture = Stretch(50, 74, 50, 196);
    GameObject* art = kit::Panel("Picture", o.panel, picture, Color{0.10f, 0.12f, 0.16f, 1});
    art->GetComponent<Image>()->sprite = look.sprite;
    if (withLock) {
        o.lock = kit::Panel("LockPanal", o.panel, picture, Color{0.02f, 0.03f, 0.05f, 0.7f});
        kit::Panel("LockIcon", o.lock, At(kCentre, 0, 0, 60, 60), kText)->GetComponent<Image>()->sprite = "lock";
    }
    o.pricePanel = kit::Panel("PricePanel", o.panel, StretchX(1, -137, 44, 50, 50), kPanel);
    o.priceText = kit::Label("priceText", o.pricePanel, Stretch(), "", 26.0f);
    o.buy = LocButton("BuyButton", o.panel, At(kBottom, 0, -16, 240, 70), "menu_buy", kGood, 32.0f);
    o.equipText = kit::Panel("EquipText", o.panel, equipAt, kPanel, false);
    LocLabel("Label", o.equipText, Stretch(), withLock ? "menu_owned" : "menu_bought", 30.0f, TextAlign::Center, kAccent);
    return o;
}

// An offer sold by the item's `buy` method (BuyGunN.buyGun, BuyGearN.buyGear), bound to its buy button.
// Once bought, its "Owned" sign takes the buy button's place.
template <class Item>
Item* OneTimeItem(GameObject* tab, const OfferLook& look, bool shown, handlers::Method<Item> buy) {
    OfferParts o = OfferPanel(tab, look, shown, true, At(kBottom, 0, -16, 240, 70));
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

// An offer bought again and again: over the buy button, the count in stock at the left and, once one has
// been bought, the "Bought!" sign at the right.
template <class Item>
Item* ConsumableItem(GameObject* tab, const OfferLook& look, bool shown, const char* counterName,
                     handlers::Method<Item> buy) {
    OfferParts o = OfferPanel(tab, look, shown, false, At(kBottomRight, -50, -95, 160, 32));
    auto* item = o.panel->AddComponent<Item>();
    Bind(o.buy, buy.On(item));
    item->WeaponPrice = PriceOf(look);
    item->BuyButton = o.buy;
    item->EquipText = o.equipText;
    item->priceText = o.priceText;
    item->TotalBoughtText =
        kit::Label(counterName, o.panel, StretchX(1, -91, 40, 50, 230), "", 26.0f, TextAlign::Left);
    return item;
}

// The loadout panel's rows: under its heading, one every 62 units.
constexpr float kRowTop = 56.0f, kRowPitch = 62.0f, kRowHeight = 50.0f;

// One row of the loadout panel: the equip button with its lock picture and equipped mark.
template <class Marker>
void MarkerRow(GameObject* loadout, const std::string& name, const char* titleKey, int index,
               handlers::Method<Marker> show) {
    GameObject* row = kit::Group(name, loadout, StretchX(0, kRowTop + index * kRowPitch, kRowHeight, 16, 16));
    auto* marker = row->AddComponent<Marker>();
    const RectAnchors button = At(kTopLeft, 0, 0, 200, kRowHeight);
    Button* b = LocButton("GunButton", row, button, titleKey, kButton, 22.0f);
    // The caption keeps left of the lock drawn at the button's right end.
    b->gameObject()->FindChild("Text")->SetAnchors(Stretch(0, 0, 40, 0));
    marker->GunButton = b;
    GameObject* lock = kit::Panel("LockImage", row, button, Color{0.02f, 0.03f, 0.05f, 0.72f});
    GameObject* icon = kit::Panel("LockIcon", lock, At(kTopLeft, 164, 13, 24, 24), kText);
    icon->GetComponent<Image>()->sprite = "lock";
    marker->LockImage = lock;
    marker->EquipedText = kit::Panel("EquipedText", row, At(kTopLeft, 208, 8, 60, 34), kGood, false);
    kit::Label("Check", marker->EquipedText, Stretch(), "+", 24.0f);
    Bind(b, show.On(marker));
}

// A tab's loadout panel with its heading, down the tab's right side.
GameObject* LoadoutPanel(GameObject* tab) {
    GameObject* loadout =
        kit::Panel("Loadout", tab, StretchY(1, -kMargin, kLoadoutWidth, kColumnsTop, kColumnsBottom), kPanel);
    LocLabel("Heading", loadout, StretchX(0, 6, 40), "menu_loadout", 28.0f);
    return loadout;
}

// The list's button for offer `index`, which shows the offer through the selector's `show` method.
void ListButton(GameObject* tab, const OfferLook& look, std::size_t index, WeaponsMenu* selector,
                handlers::Method<WeaponsMenu> show) {
    Button* b = LocButton(std::string(look.name) + "Button", tab,
                          At(kTopLeft, kMargin, kColumnsTop + static_cast<float>(index) * kListPitch, kListWidth,
                             kListButtonHeight),
                          look.titleKey);
    Bind(b, show.On(selector));
}

}  // namespace

ArmoryParts BuildArmory(GameObject* parent, MainMenuManager* m) {
    ArmoryParts a{};
    GameObject* shop = kit::Panel("ShopPanal", parent, Stretch(), Color{0.06f, 0.07f, 0.10f, 1.0f}, false);
    a.shopPanal = shop;
    LocLabel("Heading", shop, At(kTopLeft, kMargin, 16, 500, 54), "menu_armory", 40.0f, TextAlign::Left);
    a.backButton = LocButton("ShopBackButton", shop, At(kTopRight, -kMargin, 16, 160, 52), "menu_back", kDanger);
    Bind(a.backButton, HM_HANDLER(m, MainMenuManager, BackButtonPressed));

    // Tabs: the highlight sits behind its tab button, 4 units round it.
    a.gunsHighlight = kit::Panel("WeaponsPanalButtonBackG", shop, At(kTopLeft, 36, 78, 208, 60), kAccent, true);
    a.gearHighlight = kit::Panel("GearsPanalButtonBackG", shop, At(kTopLeft, 256, 78, 208, 60), kAccent, false);
    Button* gunsTab = LocButton("GunsTabButton", shop, At(kTopLeft, 40, 82, 200, 52), "menu_tab_guns");
    Bind(gunsTab, HM_HANDLER(m, MainMenuManager, WeaponsPanalbuttonPressed));
    Button* gearTab = LocButton("GearTabButton", shop, At(kTopLeft, 260, 82, 200, 52), "menu_tab_gear");
    Bind(gearTab, HM_HANDLER(m, MainMenuManager, GearsPanalbuttonPressed));

    auto* selector = shop->AddComponent<WeaponsMenu>();

    // Guns tab.
    GameObject* guns = kit::Group("WeaponsPanal", shop, Stretch(0, kTabTop, 0, 0), true);
    a.weaponsPanal = guns;
    GameObject* gunLoadout = LoadoutPanel(guns);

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
    for (std::size_t i = 0; i < kGuns.size(); ++i) ListButton(guns, kGuns[i], i, selector, gunPresses[i]);
    MarkerRow(gunLoadout, "GunEquip1", kGuns[0].titleKey, 0, HM_METHOD(GunEquip1, ShowEquipedText));
    MarkerRow(gunLoadout, "GunEquip2", kGuns[1].titleKey, 1, HM_METHOD(GunEquip2, ShowEquipedText));
    MarkerRow(gunLoadout, "GunEquip3", kGuns[2].titleKey, 2, HM_METHOD(GunEquip3, ShowEquipedText));
    MarkerRow(gunLoadout, "GunEquip4", kGuns[3].titleKey, 3, HM_METHOD(GunEquip4, ShowEquipedText));
    MarkerRow(gunLoadout, "GunEquip5", kGuns[4].titleKey, 4, HM_METHOD(GunEquip5, ShowEquipedText));
    MarkerRow(gunLoadout, "GunEquip6", kGuns[5].titleKey, 5, HM_METHOD(GunEquip6, ShowEquipedText));
    // Gun 2 is owned from the start: its row is authored unlocked.
    if (GameObject* row2 = gunLoadout->FindChild("GunEquip2")) {
        if (GameObject* lock = row2->FindChild("LockImage")) lock->SetActive(false);
    }

    // Gear tab.
    GameObject* gear = kit::Group("GearsPanal", shop, Stretch(0, kTabTop, 0, 0), false);
    a.gearsPanal = gear;
    GameObject* gearLoadout = LoadoutPanel(gear);
    selector->Gear1 = OneTimeItem(gear, kGear[0], true, HM_METHOD(BuyGear1, buyGear))->gameObject();
    selector->Gear2 = ConsumableItem(gear, kGear[1], false, "GrenadeCount", HM_METHOD(BuyGear2, buyGear))->gameObject();
    selector->Gear3 =
        ConsumableItem(gear, kGear[2], false, "HealthPackCount", HM_METHOD(BuyGear3, buyGear))->gameObject();
    const std::array<handlers::Method<WeaponsMenu>, 3> gearPresses{HM_METHOD(WeaponsMenu, Gear1ButtonPressed),
                                                                   HM_METHOD(WeaponsMenu, Gear2ButtonPressed),
                                                                   HM_METHOD(WeaponsMenu, Gear3ButtonPressed)};
    for (std::size_t i = 0; i < kGear.size(); ++i) ListButton(gear, kGear[i], i, selector, gearPresses[i]);
    MarkerRow(gearLoadout, "GearEquip1", kGear[0].titleKey, 0, HM_METHOD(GearEquip1, ShowEquipedText));
    MarkerRow(gearLoadout, "GearEquip2", kGear[1].titleKey, 1, HM_METHOD(GearEquip2, ShowEquipedText));
    return a;
}

}  // namespace hm::menuscenes
