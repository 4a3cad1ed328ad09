// The scene "MainMenu": the title column, the play screen (map card and loadout bar), the armory, the
// settings screen, the loading screen, the first-run notice, the exit panel and a developer panel.
//
// Layout: a top bar across the screen with the game's name and the money; under it a frame centred across
// the screen with the title column on its left and the sub-screens (settings, map card) to its right; the
// armory covers the whole screen under the top bar. The title state is the authored state: only the title
// column is up.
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

using namespace layout;

// The frame of the title column and the screens beside it: this wide, centred across the screen, 24 units
// under the top bar. A rect in it: x from the frame's left edge, y from the top of the parent (the canvas,
// or the sub-screens' group under the top bar).
constexpr float kFrameWidth = 1200.0f;
constexpr float kFrameTop = 24.0f;
RectAnchors InFrame(float x, float y, float w, float h) { return At(kTop, x + w / 2 - kFrameWidth / 2, y, w, h); }
// The title column, and the screens right of it.
constexpr float kColumnWidth = 380.0f, kScreenX = 410.0f, kScreenWidth = 790.0f;
// Sub-screens are opaque: the title art behind them must not show through.
constexpr Color kScreen{0.09f, 0.11f, 0.15f, 1.0f};

struct TitleParts {
    GameObject* panel;
    Button *play, *armory, *settings, *moreGames, *rate, *share;
};

TitleParts BuildTitleColumn(MainMenuManager* m) {
    TitleParts t{};
    t.panel = kit::Panel("mainMenu", nullptr, InFrame(0, kTopBarHeight + kFrameTop, kColumnWidth, 590), kPanel);
    AccentStrip(t.panel);
    t.play = LocButton("PlayButton", t.panel, At(kTopLeft, 20, 22, 340, 86), "menu_play", kAccent, 40.0f);
    t.armory = LocButton("ArmoryButton", t.panel, At(kTopLeft, 20, 124, 340, 70), "menu_armory");
    t.settings = LocButton("SettingsButton", t.panel, At(kTopLeft, 20, 210, 340, 70), "menu_settings");
    t.moreGames = LocButton("MoreGamesButton", t.panel, At(kTopLeft, 20, 296, 108, 52), "menu_more_games", kPanelLight, 20.0f);
    t.rate = LocButton("RateButton", t.panel, At(kTopLeft, 136, 296, 108, 52), "menu_rate", kPanelLight, 20.0f);
    t.share = LocButton("ShareButton", t.panel, At(kTopLeft, 252, 296, 108, 52), "menu_share", kPanelLight, 20.0f);
    Bind(t.play, HM_HANDLER(m, MainMenuManager, PlayButtonPressed));
    Bind(t.armory, HM_HANDLER(m, MainMenuManager, ShopButtonPressed));
    Bind(t.settings, HM_HANDLER(m, MainMenuManager, SettingButtonPressed));
    Bind(t.moreGames, HM_HANDLER(m, MainMenuManager, MoreGames));
    Bind(t.rate, HM_HANDLER(m, MainMenuManager, RequestRating));
    Bind(t.share, HM_HANDLER(m, MainMenuManager, ShareURL));

    // Website and the dialog test.
    Button* site = LocButton("WebsiteButton", t.panel, At(kTopLeft, 20, 358, 166, 46), "menu_website", kPanelLight, 20.0f);
    auto* url = site->gameObject()->AddComponent<LaunchURL>();
    url->URL = "https://hundred-missions.example.org/";
    Bind(site, HM_HANDLER(url, LaunchURL, urlLinkOrWeb));
    Button* dialog = LocButton("DialogButton", t.panel, At(kTopLeft, 194, 358, 166, 46), "menu_dialog", kPanelLight, 20.0f);
    auto* modal = dialog->gameObject()->AddComponent<ModalByScript>();
    Bind(dialog, HM_HANDLER(modal, ModalByScript, DisplayModal));

    // The star row.
    LocLabel("RateUsLabel", t.panel, At(kTopLeft, 20, 418, 340, 36), "menu_rate_us", 24.0f, TextAlign::Center, kTextDim);
    GameObject* stars = kit::Group("RatingStars", t.panel, At(kTopLeft, 20, 458, 340, 60));
    stars->AddComponent<Animator>();
    auto* rating = stars->AddComponent<RatingSystem>();
    rating->ratingAnimator = stars->GetComponent<Animator>();
    auto* view = stars->AddComponent<RatingStarsView>();
    view->animator = rating->ratingAnimator;
    for (int i = 1; i <= 5; ++i) {
        Button* star = kit::MakeButton("Star" + std::to_string(i), stars,
                                       At(kTopLeft, 6.0f + (i - 1) * 66.0f, 4, 58, 52), "", kPanelLight);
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
    using namespace layout;

    kit::Panel("Background", nullptr, Stretch(), Color{0.04f, 0.05f, 0.07f, 1});
    kit::Panel("BackdropStripe", nullptr, StretchX(1, 0, 120), Color{0.07f, 0.08f, 0.11f, 1});

    GameObject* managerObj = CreateObject("MainMenuManager");
    auto* m = managerObj->AddComponent<MainMenuManager>();

    // Top bar: the name and the money.
    GameObject* top = kit::Panel("TopBar", nullptr, StretchX(0, 0, kTopBarHeight), kPanel);
    kit::Panel("Stripe", top, StretchX(1, 0, 4), kAccent);
    LocLabel("GameName", top, At(kTopLeft, 40, 14, 600, 56), "menu_game_title", 40.0f, TextAlign::Left);
    m->MoneyText = MoneyReadout(top);

    // The title state's right side: a target badge and the campaign line, covered by any sub-screen.
    GameObject* art = kit::Group("TitleArt", nullptr, InFrame(kScreenX, kTopBarHeight + kFrameTop, kScreenWidth, 590));
    const float badgeY = -113;  // from the art's centre
    kit::Panel("RingOuter", art, At(kCentre, 0, badgeY, 240, 240), Color{0.72f, 0.18f, 0.16f, 0.85f});
    kit::Panel("RingMiddle", art, At(kCentre, 0, badgeY, 180, 180), Color{0.04f, 0.05f, 0.07f, 1});
    kit::Panel("RingInner", art, At(kCentre, 0, badgeY, 100, 100), kAccent);
    kit::Panel("CrossH", art, At(kCentre, 0, badgeY, 280, 8), kText);
    kit::Panel("CrossV", art, At(kCentre, 0, badgeY, 8, 280), kText);
    LocLabel("Tagline", art, StretchX(0, 352, 50), "menu_tagline", 30.0f, TextAlign::Center, kTextDim);

    TitleParts title = BuildTitleColumn(m);
    m->mainMenu = title.panel;

    // The sub-screens, over the screen under the top bar. Hidden in the title state.
    GameObject* sub = kit::Group("SubmainPanal", nullptr, Stretch(0, kTopBarHeight, 0, 0), false);
    m->SubmainPanal = sub;

    // Map card: the way to the level map.
    GameObject* map = kit::Panel("MapPanal", sub, InFrame(kScreenX, kFrameTop, kScreenWidth, 420), kScreen, false);
    AccentStrip(map);
    LocLabel("Heading", map, At(kTopLeft, 20, 16, 600, 50), "menu_campaign", 36.0f, TextAlign::Left);
    LocLabel("Blurb", map, At(kTopLeft, 20, 76, 750, 80), "menu_campaign_blurb", 24.0f, TextAlign::Left, kTextDim);
    for (int i = 0; i < 10; ++i)  // a strip of mission markers
        kit::Panel("Marker" + std::to_string(i + 1), map, At(kTopLeft, 30.0f + i * 74.0f, 182, 56, 56),
                   i < 3 ? kGood : kPanelLight);
    Button* openMap = LocButton("OpenLevelMapButton", map, At(kTopLeft, 195, 272, 400, 90), "menu_open_map", kAccent, 36.0f);
    Bind(openMap, HM_HANDLER(m, MainMenuManager, LevelMenu));
    Button* mapBack = LocButton("MapBackButton", map, At(kTopRight, -20, 16, 140, 48), "menu_back", kDanger, 24.0f);
    Bind(mapBack, HM_HANDLER(m, MainMenuManager, BackButtonPressed));

    // Play screen's bar under the map card.
    GameObject* weaponMain = kit::Panel("WeaponMainMenu", sub, InFrame(kScreenX, kFrameTop + 440, kScreenWidth, 150), kScreen, false);
    LocLabel("Heading", weaponMain, At(kTopLeft, 20, 10, 750, 40), "menu_ready_heading", 26.0f, TextAlign::Left, kTextDim);
    Button* toArmory = LocButton("LoadoutButton", weaponMain, At(kTopLeft, 20, 62, 240, 70), "menu_armory");
    Bind(toArmory, HM_HANDLER(m, MainMenuManager, ShopButtonPressed));
    Button* toMissions = LocButton("MissionsButton", weaponMain, At(kTopLeft, 275, 62, 240, 70), "menu_missions");
    Bind(toMissions, HM_HANDLER(m, MainMenuManager, mapButtonPressed));
    Button* playBack = LocButton("PlayBackButton", weaponMain, At(kTopLeft, 530, 62, 240, 70), "menu_back", kDanger);
    Bind(playBack, HM_HANDLER(m, MainMenuManager, BackButtonPressed));
    m->WeaponMainMenu = weaponMain;
    m->MapPanal = map;

    // Settings screen.
    GameObject* settings = kit::Panel("SettingPanal", sub, InFrame(kScreenX, kFrameTop, kScreenWidth, 590), kScreen, false);
    AccentStrip(settings);
    LocLabel("Heading", settings, At(kTopLeft, 20, 16, 600, 50), "menu_settings", 36.0f, TextAlign::Left);
    SettingsPanelParts sp = BuildSettingsPanel(settings, At(kTopLeft, 20, 82, 750, 420));
    Button* settingsBack = LocButton("SettingsBackButton", settings, At(kTopRight, -20, 16, 140, 48), "menu_back", kDanger, 24.0f);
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
    GameObject* welcome = kit::Panel("firstTimetext", nullptr, At(kCentre, 0, 0, 600, 340), kPanelLight, false);
    AccentStrip(welcome);
    LocLabel("Heading", welcome, At(kTopLeft, 20, 20, 560, 56), "menu_welcome_title", 36.0f);
    LocLabel("Body", welcome, At(kTopLeft, 20, 90, 560, 120), "menu_welcome_body", 26.0f);
    Button* ok = LocButton("OkButton", welcome, At(kBottom, 0, -30, 200, 70), "menu_ok", kGood);
    SwitchButton(ok, welcome, HM_METHOD(PanelSwitch, Hide));
    m->firstTimetext = welcome;

    // Exit panel (the back key on the title state).
    GameObject* exitPanel = kit::Panel("ExitPanel", nullptr, At(kCentre, 0, 0, 500, 260), kPanelLight, false);
    AccentStrip(exitPanel);
    LocLabel("Question", exitPanel, At(kTopLeft, 20, 30, 460, 80), "menu_quit_question", 32.0f);
    Button* quit = LocButton("QuitButton", exitPanel, At(kBottomLeft, 30, -30, 200, 70), "menu_quit", kDanger);
    Bind(quit, HM_HANDLER(m, MainMenuManager, Quit));
    Button* cancel = LocButton("CancelButton", exitPanel, At(kBottomRight, -30, -30, 200, 70), "menu_cancel");
    SwitchButton(cancel, exitPanel, HM_METHOD(PanelSwitch, Hide));

    // Developer panel, at the right under the top bar: opened by a small dim button in the bottom-right
    // corner. Its buttons stand in one column, 56 units apart.
    GameObject* dev = kit::Panel("DeveloperPanel", nullptr, At(kTopRight, -20, 110, 400, 580), Color{0.10f, 0.06f, 0.06f, 0.97f}, false);
    LocLabel("Heading", dev, At(kTopLeft, 20, 10, 360, 44), "menu_dev_title", 28.0f);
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
    float y = 60;
    for (const DevAction& a : actions) {
        Button* b = LocButton(a.name, dev, At(kTopLeft, 20, y, 360, 48), a.key, kPanelLight, 22.0f);
        Bind(b, a.action.On(gun1));
        y += 56;
    }
    auto* god = dev->AddComponent<Cheat_Godmode>();
    god->isGameplay = false;
    Button* godButton = LocButton("GodmodeButton", dev, At(kTopLeft, 20, y, 280, 48), "menu_dev_godmode", kPanelLight, 22.0f);
    Bind(godButton, HM_HANDLER(god, Cheat_Godmode, SwitchGodMode));
    god->godmodeOn = kit::Panel("godmodeOn", dev, At(kTopLeft, 312, y + 6, 68, 36), kGood);
    LocLabel("On", god->godmodeOn, Stretch(), "menu_on", 20.0f);
    y += 56;
    Button* test1 = LocButton("TestScene1Button", dev, At(kTopLeft, 20, y, 176, 48), "menu_dev_save_test_1", kPanelLight, 20.0f);
    Bind(test1, HM_HANDLER(m, MainMenuManager, loadTestScene));
    Button* test2 = LocButton("TestScene2Button", dev, At(kTopLeft, 204, y, 176, 48), "menu_dev_save_test_2", kPanelLight, 20.0f);
    Bind(test2, HM_HANDLER(m, MainMenuManager, loadTestScene1));
    y += 56;
    Button* devClose = LocButton("CloseButton", dev, At(kTopLeft, 120, y, 160, 48), "menu_close", kDanger, 22.0f);
    SwitchButton(devClose, dev, HM_METHOD(PanelSwitch, Hide));
    Button* devOpen = kit::MakeButton("DeveloperButton", nullptr, At(kBottomRight, -6, -6, 24, 18), "",
                                      Color{0.12f, 0.13f, 0.16f, 0.6f});
    SwitchButton(devOpen, dev, HM_METHOD(PanelSwitch, Flip));

    // Loading screen, above everything else: the label and the bar at the centre.
    GameObject* loading = kit::Panel("loadingPanal", nullptr, Stretch(), Color{0.02f, 0.03f, 0.05f, 1.0f}, false);
    LocLabel("Label", loading, At(kCentre, 0, -30, 600, 60), "menu_loading", 40.0f);
    kit::Panel("BarBack", loading, At(kCentre, 0, 34, 600, 28), kPanelLight);
    GameObject* barFill = kit::Panel("BarFill", loading, At(kCentre, 0, 34, 592, 20), kAccent);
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
