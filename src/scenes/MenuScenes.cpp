// The menu scenes: "Splash" (the app's first scene), "MainMenu" (MenuMainMenu.cpp) and "LevelMenu".
#include "scenes/MenuScenes.h"

#include "ads/LevelMenuAdScript.h"
#include "menus/BackButton.h"
#include "menus/BackGrounddSound_Script.h"
#include "menus/Cheat_UnlockLevels.h"
#include "menus/LevelMapNotices.h"
#include "menus/LevelMenu.h"
#include "menus/OptimizedScreenResolution.h"
#include "menus/Optimizer.h"
#include "menus/SplashScreen.h"
#include "menus/VolumeSettings.h"
#include "menus/cursor.h"
#include "platform/layout.h"
#include "platform/levels.h"
#include "scenes/MenuWidgets.h"

namespace hm {

void BuildMainMenuScene();  // MenuMainMenu.cpp

namespace menuscenes {

GameObject* MusicObject() {
    GameObject* music = CreateObject("BackgroundMusic");
    // The keeper first: a later copy destroys its object before its player could start.
    music->AddComponent<BackGrounddSound_Script>();
    music->AddComponent<VolumeSettings>();
    auto* src = music->AddComponent<AudioSource>();
    src->clip = AudioClip{"music"};
    src->playOnAwake = true;
    src->loop = true;
    src->volume = 0.6f;
    return music;
}

namespace {

using namespace kit::colors;

void BuildSplash() {
    layout::Fill(kit::Panel("Background", nullptr, Rect{0, 0, kCanvasWidth, kCanvasHeight}, Color{0.03f, 0.04f, 0.06f, 1}));
    GameObject* art = kit::Group("TitleArt", nullptr);
    layout::Fill(art);
    // A target badge: rings and a cross behind the name.
    kit::Panel("RingOuter", art, Rect{520, 110, 240, 240}, Color{0.72f, 0.18f, 0.16f, 0.85f});
    kit::Panel("RingMiddle", art, Rect{550, 140, 180, 180}, Color{0.03f, 0.04f, 0.06f, 1});
    kit::Panel("RingInner", art, Rect{590, 180, 100, 100}, kAccent);
    kit::Panel("CrossH", art, Rect{500, 226, 280, 8}, kText);
    kit::Panel("CrossV", art, Rect{636, 90, 8, 280}, kText);
    layout::FillX(kit::Panel("Stripe", art, Rect{0, 400, kCanvasWidth, 6}, kAccent), 0.5f);
    LocLabel("GameName", art, Rect{240, 420, 800, 90}, "menu_game_title", 72.0f);
    LocLabel("Tagline", art, Rect{240, 510, 800, 40}, "menu_tagline", 28.0f, TextAlign::Center, kTextDim);
    LocLabel("Loading", art, Rect{240, 640, 800, 40}, "menu_loading", 24.0f, TextAlign::Center, kTextDim);

    GameObject* boot = CreateObject("Splash");
    auto* splash = boot->AddComponent<SplashScreen>();
    splash->fadingTime = 2.0f;
    boot->AddComponent<Optimizer>();
    boot->AddComponent<OptimizedScreenResolution>();
    boot->AddComponent<cursor>();

    MusicObject();
}

// The stars earned in a world, "★ 12 / 150".
void WorldStars(const std::string& name, GameObject* parent, Rect r, int world, TextAlign align) {
    Text* t = kit::Label(name, parent, r, "", 30.0f, align, kAccent);
    t->gameObject()->AddComponent<WorldStarsTotal>()->world = world;
}

GameObject* WorldPanel(const std::string& name, int world, const std::string& titleKey) {
    // Authored shown: the grid is shown (and restarts a frozen game clock) before the start sequence
    // puts the panel away.
    GameObject* panel = kit::Panel(name, nullptr, Rect{60, 100, 1160, 600}, kPanel, true);
    auto* grid = panel->AddComponent<LevelGrid>();
    grid->world = world;
    grid->columns = 10;
    grid->area = Rect{110, 190, 1060, 470};
    AccentStrip(panel, Rect{60, 100, 1160, 600});
    LocLabel("Title", panel, Rect{80, 116, 1120, 56}, titleKey, 40.0f);
    WorldStars("Stars", panel, Rect{900, 122, 290, 44}, world, TextAlign::Right);
    // What unlocks a locked mission, shown for a moment when one is tapped.
    auto* notice = panel->AddComponent<LockedMissionNotice>();
    notice->notice = kit::Label("LockedNotice", panel, Rect{80, 654, 1120, 36}, "", 26.0f, TextAlign::Center, kAccent);
    notice->notice->gameObject()->SetActive(false);
    return panel;
}

void BuildLevelMenu() {
    layout::Fill(kit::Panel("Background", nullptr, Rect{0, 0, kCanvasWidth, kCanvasHeight}, Color{0.04f, 0.05f, 0.07f, 1}));
    GameObject* top = kit::Panel("TopBar", nullptr, Rect{0, 0, kCanvasWidth, 84}, kPanel);
    layout::FillX(top, 0);
    LocLabel("Title", top, Rect{240, 14, 800, 56}, "menu_level_map", 40.0f);
    layout::Pin(kit::Panel("Coin", top, Rect{1040, 26, 32, 32}, kAccent), layout::kTopRight);
    Text* money = kit::Label("MoneyText", top, Rect{1080, 18, 180, 48}, "0", 32.0f, TextAlign::Left);
    layout::Pin(money->gameObject(), layout::kTopRight);

    GameObject* world1 = WorldPanel("World1Panal", 1, "menu_world_1");
    GameObject* world2 = WorldPanel("World2Panal", 2, "menu_world_2");

    // The worlds screen, drawn above the two world panels while they are still up at the start.
    GameObject* map = kit::Panel("MapPanal", nullptr, Rect{140, 120, 1000, 520}, kPanel);
    AccentStrip(map, Rect{140, 120, 1000, 520});
    LocLabel("Heading", map, Rect{160, 140, 960, 50}, "menu_choose_world", 36.0f);
    Button* w1 = LocButton("World1Button", map, Rect{190, 220, 420, 360}, "menu_world_1",
                           Color{0.18f, 0.36f, 0.28f, 1}, 40.0f);
    Button* w2 = LocButton("World2Button", map, Rect{670, 220, 420, 360}, "menu_world_2",
                           Color{0.40f, 0.22f, 0.18f, 1}, 40.0f);
    LocLabel("World1Range", w1->gameObject(), Rect{190, 500, 420, 40}, "menu_world_1_range", 24.0f,
             TextAlign::Center, kTextDim);
    LocLabel("World2Range", w2->gameObject(), Rect{670, 500, 420, 40}, "menu_world_2_range", 24.0f,
             TextAlign::Center, kTextDim);
    WorldStars("World1Stars", w1->gameObject(), Rect{190, 440, 420, 44}, 1, TextAlign::Center);
    WorldStars("World2Stars", w2->gameObject(), Rect{670, 440, 420, 44}, 2, TextAlign::Center);

    Button* back1 = LocButton("backButton1", nullptr, Rect{24, 16, 170, 52}, "menu_back", kDanger);
    Button* back2 = LocButton("backButton2", nullptr, Rect{24, 16, 170, 52}, "menu_back", kDanger);
    for (Button* b : {back1, back2}) layout::Pin(b->gameObject(), layout::kTopLeft);

    GameObject* manager = CreateObject("LevelMenuManager");
    auto* lm = manager->AddComponent<LevelMenu>();
    lm->MoneyText = money;
    lm->World1Panal = world1;
    lm->World2Panal = world2;
    lm->MapPanal = map;
    lm->backButton1 = back1->gameObject();
    lm->backButton2 = back2->gameObject();
    Bind(w1, HM_HANDLER(lm, LevelMenu, World1buttonPressed));
    Bind(w2, HM_HANDLER(lm, LevelMenu, World2buttonPressed));
    Bind(back1, HM_HANDLER(lm, LevelMenu, BackButtonPressed1));
    Bind(back2, HM_HANDLER(lm, LevelMenu, BackButtonPressed2));

    auto* back = manager->AddComponent<BackButton>();
    back->sceneEnum = SceneEnum::LevelSelect;
    back->fieldsForLevelSelect.grid1 = world1;
    back->fieldsForLevelSelect.grid2 = world2;
    back->fieldsForLevelSelect.backToMainMenu = back1;
    back->fieldsForLevelSelect.backToEpisodeSelect = back2;

    manager->AddComponent<LevelMenuAdScript>();

    // Developer aid: a small, dim button in the bottom corner.
    GameObject* dev = CreateObject("DevUnlock");
    auto* unlock = dev->AddComponent<Cheat_UnlockLevels>();
    Button* unlockButton = kit::MakeButton("UnlockAllButton", dev, Rect{1244, 694, 28, 20}, "",
                                           Color{0.12f, 0.13f, 0.16f, 0.6f});
    layout::Pin(unlockButton->gameObject(), layout::kBottomRight);
    Bind(unlockButton, HM_HANDLER(unlock, Cheat_UnlockLevels, UnlockAllLevels));

    MusicObject();
}

}  // namespace
}  // namespace menuscenes

void RegisterMenuScenes() {
    SceneManager::Register("Splash", menuscenes::BuildSplash);
    SceneManager::Register("MainMenu", BuildMainMenuScene);
    SceneManager::Register("LevelMenu", menuscenes::BuildLevelMenu);
}

}  // namespace hm
