// The scene "MainMenu": the title column, the play screen (map card and loadout bar), the armory, the
// settings screen, the loading screen, the first-run notice, the exit panel and a developer panel.
//
// Layout on the 1280x720 canvas: a top bar with the game's name and the money; the title column on the
// left; the sub-screens to its right (settings, map card) or over the whole width below the top bar
// (armory). The title state is the authored state: only the title column is up.
#include <string>

#include "armory/BuyGun1.h"
#include "menus/BackButton.h"
#include "menus/LaunchURL.h"
#include "menus/LoadingBar.h"
#include "menus/MainMenuManager.h"
#include "menus/ModalByScript.h"
#include "menus/RatingStarsView.h"
#include "menus/RatingSystem.h"
#include "menus/Setting_script.h"
#include "menus/SettingsPanelBuilder.h"
#include "mission/Cheat_Godmode.h"
#include "platform/layout.h"
#include "scenes/MenuArmory.h"
#include "scenes/MenuWidgets.h"

namespace hm {

namespace menuscenes {
namespace {

using namespace kit::colors;

constexpr Rect kTitleColumn{40, 108, 380, 590};
constexpr Rect kRightArea{450, 108, 790, 590};
// Sub-screens are opaque: the title art behind them must not show through.
constexpr Color kScreen{0.09f, 0.11f, 0.15f, 1.0f};

struct TitleParts {
    GameObject* panel;
    Button *play, *armory, *settings, *moreGames, *rate, *share;
};

TitleParts BuildTitleColumn(MainMenuManager* m) {
    TitleParts t{};
    t.panel = kit::Panel("mainMenu", nullptr, kTitleColumn, kPanel);
    AccentStrip(t.panel, kTitleColumn);
    t.play = LocButton("PlayButton", t.panel, Rect{60, 130, 340, 86}, "menu_play", kAccent, 40.0f);
    t.armory = LocButton("ArmoryButton", t.panel, Rect{60, 232, 340, 70}, "menu_armory");
    t.settings = LocButton("SettingsButton", t.panel, Rect{60, 318, 340, 70}, "menu_settings");
    t.moreGames = LocButton("MoreGamesButton", t.panel, Rect{60, 404, 108, 52}, "menu_more_games", kPanelLight, 20.0f);
    t.rate = LocButton("RateButton", t.panel, Rect{176, 404, 108, 52}, "menu_rate", kPanelLight, 20.0f);
    t.share = LocButton("ShareButton", t.panel, Rect{292, 404, 108, 52}, "menu_share", kPanelLight, 20.0f);
    Bind(t.play, HM_HANDLER(m, MainMenuManager, PlayButtonPressed));
    Bind(t.armory, HM_HANDLER(m, MainMenuManager, ShopButtonPressed));
    Bind(t.settings, HM_HANDLER(m, MainMenuManager, SettingButtonPressed));
    Bind(t.moreGames, HM_HANDLER(m, MainMenuManager, MoreGames));
    Bind(t.rate, HM_HANDLER(m, MainMenuManager, RequestRating));
    Bind(t.share, HM_HANDLER(m, MainMenuManager, ShareURL));

    // Website and the dialog test.
    Button* site = LocButton("WebsiteButton", t.panel, Rect{60, 466, 166, 46}, "menu_website", kPanelLight, 20.0f);
    auto* url = site->gameObject()->AddComponent<LaunchURL>();
    url->URL = "https://hundred-missions.example.org/";
    Bind(site, HM_HANDLER(url, LaunchURL, urlLinkOrWeb));
    Button* dialog = LocButton("DialogButton", t.panel, Rect{234, 466, 166, 46}, "menu_dialog", kPanelLight, 20.0f);
    auto* modal = dialog->gameObject()->AddComponent<ModalByScript>();
    Bind(dialog, HM_HANDLER(modal, ModalByScript, DisplayModal));

    // The star row.
    LocLabel("RateUsLabel", t.panel, Rect{60, 526, 340, 36}, "menu_rate_us", 24.0f, TextAlign::Center, kTextDim);
    GameObject* stars = kit::Group("RatingStars", t.panel, Rect{60, 566, 340, 60});
    stars->AddComponent<Animator>();
    auto* rating = stars->AddComponent<RatingSystem>();
    rating->ratingAnimator = stars->GetComponent<Animator>();
    auto* view = stars->AddComponent<RatingStarsView>();
    view->animator = rating->ratingAnimator;
    for (int i = 1; i <= 5; ++i) {
        Button* star = kit::MakeButton("Star" + std::to_string(i), stars, Rect{66.0f + (i - 1) * 66.0f, 570, 58, 52}, "",
                                       kPanelLight);
        if (auto* img = star->gameObject()->GetComponent<Image>()) {
            img->sprite = "star_empty";
            view->stars[static_cast<std::size_t>(i - 1)] = img;
        }
        Clicky(star);
        Bind(star, HM_HANDLER(rating, RatingSystem, setRating, i));
    }
    return t;
}

}  // namespace
}  // namespace menuscenes

void BuildMainMenuScene() {
    using namespace menuscenes;
    using namespace kit::colors;

    layout::Fill(kit::Panel("Background", nullptr, Rect{0, 0, kCanvasWidth, kCanvasHeight}, Color{0.04f, 0.05f, 0.07f, 1}));
    layout::FillX(kit::Panel("BackdropStripe", nullptr, Rect{0, 600, kCanvasWidth, 120}, Color{0.07f, 0.08f, 0.11f, 1}), 1);

    GameObject* managerObj = CreateObject("MainMenuManager");
    auto* m = managerObj->AddComponent<MainMenuManager>();

    // Top bar: the name and the money.
    GameObject* top = kit::Panel("TopBar", nullptr, Rect{0, 0, kCanvasWidth, 84}, kPanel);
    layout::FillX(top, 0);
    layout::FillX(kit::Panel("Stripe", top, Rect{0, 80, kCanvasWidth, 4}, kAccent), 1);
    layout::Pin(LocLabel("GameName", top, Rect{40, 14, 600, 56}, "menu_game_title", 40.0f, TextAlign::Left)->gameObject(),
                layout::kTopLeft);
    layout::Pin(kit::Panel("Coin", top, Rect{1040, 26, 32, 32}, kAccent), layout::kTopRight);
    m->MoneyText = kit::Label("MoneyText", top, Rect{1080, 18, 180, 48}, "0", 32.0f, TextAlign::Left);
    layout::Pin(m->MoneyText->gameObject(), layout::kTopRight);

    // The title state's right side: a target badge and the campaign line, covered by any sub-screen.
    GameObject* art = kit::Group("TitleArt", nullptr, kRightArea);
    kit::Panel("RingOuter", art, Rect{725, 170, 240, 240}, Color{0.72f, 0.18f, 0.16f, 0.85f});
    kit::Panel("RingMiddle", art, Rect{755, 200, 180, 180}, Color{0.04f, 0.05f, 0.07f, 1});
    kit::Panel("RingInner", art, Rect{795, 240, 100, 100}, kAccent);
    kit::Panel("CrossH", art, Rect{705, 286, 280, 8}, kText);
    kit::Panel("CrossV", art, Rect{841, 150, 8, 280}, kText);
    LocLabel("Tagline", art, Rect{450, 460, 790, 50}, "menu_tagline", 30.0f, TextAlign::Center, kTextDim);

    TitleParts title = BuildTitleColumn(m);
    m->mainMenu = title.panel;

    // The sub-screens. Hidden in the title state.
    GameObject* sub = kit::Group("SubmainPanal", nullptr, Rect{0, 84, kCanvasWidth, 636}, false);
    m->SubmainPanal = sub;

    // Map card: the way to the level map.
    GameObject* map = kit::Panel("MapPanal", sub, Rect{450, 108, 790, 420}, kScreen, false);
    AccentStrip(map, Rect{450, 108, 790, 420});
    LocLabel("Heading", map, Rect{470, 124, 600, 50}, "menu_campaign", 36.0f, TextAlign::Left);
    LocLabel("Blurb", map, Rect{470, 184, 750, 80}, "menu_campaign_blurb", 24.0f, TextAlign::Left, kTextDim);
    for (int i = 0; i < 10; ++i)  // a strip of mission markers
        kit::Panel("Marker" + std::to_string(i + 1), map, Rect{480.0f + i * 74.0f, 290, 56, 56},
                   i < 3 ? kGood : kPanelLight);
    Button* openMap = LocButton("OpenLevelMapButton", map, Rect{645, 380, 400, 90}, "menu_open_map", kAccent, 36.0f);
    Bind(openMap, HM_HANDLER(m, MainMenuManager, LevelMenu));
    Button* mapBack = LocButton("MapBackButton", map, Rect{1080, 124, 140, 48}, "menu_back", kDanger, 24.0f);
    Bind(mapBack, HM_HANDLER(m, MainMenuManager, BackButtonPressed));

    // Play screen's bar under the map card.
    GameObject* weaponMain = kit::Panel("WeaponMainMenu", sub, Rect{450, 548, 790, 150}, kScreen, false);
    LocLabel("Heading", weaponMain, Rect{470, 558, 750, 40}, "menu_ready_heading", 26.0f, TextAlign::Left, kTextDim);
    Button* toArmory = LocButton("LoadoutButton", weaponMain, Rect{470, 610, 240, 70}, "menu_armory");
    Bind(toArmory, HM_HANDLER(m, MainMenuManager, ShopButtonPressed));
    Button* toMissions = LocButton("MissionsButton", weaponMain, Rect{725, 610, 240, 70}, "menu_missions");
    Bind(toMissions, HM_HANDLER(m, MainMenuManager, mapButtonPressed));
    Button* playBack = LocButton("PlayBackButton", weaponMain, Rect{980, 610, 240, 70}, "menu_back", kDanger);
    Bind(playBack, HM_HANDLER(m, MainMenuManager, BackButtonPressed));
    m->WeaponMainMenu = weaponMain;
    m->MapPanal = map;

    // Settings screen.
    GameObject* settings = kit::Panel("SettingPanal", sub, kRightArea, kScreen, false);
    AccentStrip(settings, kRightArea);
    LocLabel("Heading", settings, Rect{470, 124, 600, 50}, "menu_settings", 36.0f, TextAlign::Left);
    SettingsPanelParts sp = BuildSettingsPanel(settings, Rect{470, 190, 750, 420});
    Button* settingsBack = LocButton("SettingsBackButton", settings, Rect{1080, 124, 140, 48}, "menu_back", kDanger, 24.0f);
    Bind(settingsBack, HM_HANDLER(m, MainMenuManager, BackButtonPressed));
    m->SettingPanal = settings;

    // Armory.
    ArmoryParts armory = BuildArmory(sub, m);
    m->ShopPanal = armory.shopPanal;
    m->WeaponsPanal = armory.weaponsPanal;
    m->GearsPanal = armory.gearsPanal;
    m->WeaponsPanalButtonBackG = armory.gunsHighlight;
    m->GearsPanalButtonBackG = armory.gearHighlight;

    // The settings panel's sound switch is the menu's toggleAudioMute (authored on), bound to its mute.
    m->toggleAudioMute = sp.sound;
    m->toggleAudioMute->SetIsOnWithoutNotify(true);

    // First-run notice.
    GameObject* welcome = kit::Panel("firstTimetext", nullptr, Rect{340, 190, 600, 340}, kPanelLight, false);
    AccentStrip(welcome, Rect{340, 190, 600, 340});
    LocLabel("Heading", welcome, Rect{360, 210, 560, 56}, "menu_welcome_title", 36.0f);
    LocLabel("Body", welcome, Rect{360, 280, 560, 120}, "menu_welcome_body", 26.0f);
    Button* ok = LocButton("OkButton", welcome, Rect{540, 430, 200, 70}, "menu_ok", kGood);
    SwitchButton(ok, welcome, HM_METHOD(PanelSwitch, Hide));
    m->firstTimetext = welcome;

    // Exit panel (the back key on the title state).
    GameObject* exitPanel = kit::Panel("ExitPanel", nullptr, Rect{390, 230, 500, 260}, kPanelLight, false);
    AccentStrip(exitPanel, Rect{390, 230, 500, 260});
    LocLabel("Question", exitPanel, Rect{410, 260, 460, 80}, "menu_quit_question", 32.0f);
    Button* quit = LocButton("QuitButton", exitPanel, Rect{420, 390, 200, 70}, "menu_quit", kDanger);
    Bind(quit, HM_HANDLER(m, MainMenuManager, Quit));
    Button* cancel = LocButton("CancelButton", exitPanel, Rect{660, 390, 200, 70}, "menu_cancel");
    SwitchButton(cancel, exitPanel, HM_METHOD(PanelSwitch, Hide));

    // Developer panel: opened by a small dim button in the bottom-right corner.
    GameObject* dev = kit::Panel("DeveloperPanel", nullptr, Rect{860, 110, 400, 580}, Color{0.10f, 0.06f, 0.06f, 0.97f}, false);
    LocLabel("Heading", dev, Rect{880, 120, 360, 44}, "menu_dev_title", 28.0f);
    BuyGun1* gun1 = armory.buyGun1;
    struct DevAction {
        const char* name;
        const char* key;
        handlers::Method<BuyGun1> action;
    };
    const DevAction actions[] = {
        {"AddMoneyButton", "menu_dev_add_money", HM_METHOD(BuyGun1, AddMoney)},
        {"ReduceMoneyButton", "menu_dev_reduce_money", HM_METHOD(BuyGun1, ReduceMoney)},
        {"ReduceHealthButton", "menu_dev_reduce_health", HM_METHOD(BuyGun1, ReduceHealth)},
        {"Gun1EquipedButton", "menu_dev_gun1_flag", HM_METHOD(BuyGun1, Gun1Equiped)},
        {"ResetButton", "menu_dev_reset", HM_METHOD(BuyGun1, ResetButton)},
    };
    float y = 170;
    for (const DevAction& a : actions) {
        Button* b = LocButton(a.name, dev, Rect{880, y, 360, 48}, a.key, kPanelLight, 22.0f);
        Bind(b, a.action.On(gun1));
        y += 56;
    }
    auto* god = dev->AddComponent<Cheat_Godmode>();
    god->isGameplay = false;
    Button* godButton = LocButton("GodmodeButton", dev, Rect{880, y, 280, 48}, "menu_dev_godmode", kPanelLight, 22.0f);
    Bind(godButton, HM_HANDLER(god, Cheat_Godmode, SwitchGodMode));
    god->godmodeOn = kit::Panel("godmodeOn", dev, Rect{1172, y + 6, 68, 36}, kGood);
    LocLabel("On", god->godmodeOn, Rect{1172, y + 6, 68, 36}, "menu_on", 20.0f);
    y += 56;
    Button* test1 = LocButton("TestScene1Button", dev, Rect{880, y, 176, 48}, "menu_dev_save_test_1", kPanelLight, 20.0f);
    Bind(test1, HM_HANDLER(m, MainMenuManager, loadTestScene));
    Button* test2 = LocButton("TestScene2Button", dev, Rect{1064, y, 176, 48}, "menu_dev_save_test_2", kPanelLight, 20.0f);
    Bind(test2, HM_HANDLER(m, MainMenuManager, loadTestScene1));
    y += 56;
    Button* devClose = LocButton("CloseButton", dev, Rect{980, y, 160, 48}, "menu_close", kDanger, 22.0f);
    SwitchButton(devClose, dev, HM_METHOD(PanelSwitch, Hide));
    Button* devOpen = kit::MakeButton("DeveloperButton", nullptr, Rect{1250, 696, 24, 18}, "",
                                      Color{0.12f, 0.13f, 0.16f, 0.6f});
    layout::Pin(devOpen->gameObject(), layout::kBottomRight);
    SwitchButton(devOpen, dev, HM_METHOD(PanelSwitch, Flip));

    // Loading screen, above everything else.
    GameObject* loading = kit::Panel("loadingPanal", nullptr, Rect{0, 0, kCanvasWidth, kCanvasHeight},
                                     Color{0.02f, 0.03f, 0.05f, 1.0f}, false);
    layout::Fill(loading);
    LocLabel("Label", loading, Rect{340, 300, 600, 60}, "menu_loading", 40.0f);
    kit::Panel("BarBack", loading, Rect{340, 380, 600, 28}, kPanelLight);
    GameObject* barFill = kit::Panel("BarFill", loading, Rect{344, 384, 592, 20}, kAccent);
    auto* fillImg = barFill->GetComponent<Image>();
    fillImg->fillMethod = ImageFill::Horizontal;
    fillImg->fillAmount = 0.0f;
    loading->AddComponent<LoadingBar>()->fill = fillImg;
    m->loadingPanal = loading;

    // The back key.
    auto* back = managerObj->AddComponent<BackButton>();
    back->sceneEnum = SceneEnum::MainMenu;
    back->fieldsForMainMenu.weaponShopPanel = armory.shopPanal;
    back->fieldsForMainMenu.weaponShopBackButton = armory.backButton;
    back->fieldsForMainMenu.settingsPanel = settings;
    back->fieldsForMainMenu.settingsBackButton = settingsBack;
    back->fieldsForMainMenu.exitPanel = exitPanel;

    MusicObject();
}

}  // namespace hm
