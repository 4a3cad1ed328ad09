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
using namespace layout;

void BuildSplash() {
    kit::Panel("Background", nullptr, Stretch(), Color{0.03f, 0.04f, 0.06f, 1});
    GameObject* art = kit::Group("TitleArt", nullptr);
    // A target badge: rings and a cross behind the name, the whole picture round the screen's centre.
    const float badgeY = -130;
    kit::Panel("RingOuter", art, At(kCentre, 0, badgeY, 240, 240), Color{0.72f, 0.18f, 0.16f, 0.85f});
    kit::Panel("RingMiddle", art, At(kCentre, 0, badgeY, 180, 180), Color{0.03f, 0.04f, 0.06f, 1});
    kit::Panel("RingInner", art, At(kCentre, 0, badgeY, 100, 100), kAccent);
    kit::Panel("CrossH", art, At(kCentre, 0, badgeY, 280, 8), kText);
    kit::Panel("CrossV", art, At(kCentre, 0, badgeY, 8, 280), kText);
    kit::Panel("Stripe", art, StretchX(0.5f, 43, 6), kAccent);
    LocLabel("GameName", art, At(kCentre, 0, 105, 800, 90), "menu_game_title", 72.0f);
    LocLabel("Tagline", art, At(kCentre, 0, 170, 800, 40), "menu_tagline", 28.0f, TextAlign::Center, kTextDim);
    LocLabel("Loading", art, At(kBottom, 0, -40, 800, 40), "menu_loading", 24.0f, TextAlign::Center, kTextDim);

    GameObject* boot = CreateObject("Splash");
    auto* splash = boot->AddComponent<SplashScreen>();
    splash->fadingTime = 2.0f;
    boot->AddComponent<Optimizer>();
    boot->AddComponent<OptimizedScreenResolution>();
    boot->AddComponent<cursor>();

    MusicObject();
}

// The stars earned in a world, "★ 12 / 150".
void WorldStars(const std::string& name, GameObject* parent, const RectAnchors& at, int world, TextAlign align) {
    Text* t = kit::Label(name, parent, at, "", 30.0f, align, kAccent);
    t->gameObject()->AddComponent<WorldStarsTotal>()->world = world;
}

GameObject* WorldPanel(const std::string& name, int world, const std::string& titleKey) {
    // Authored shown: the grid is shown (and restarts a frozen game clock) before the start sequence
    // puts the panel away. The panel fills the screen under the top bar; the grid's cells share out its
    // room between the title and the notice line.
    GameObject* panel = kit::Panel(name, nullptr, Stretch(60, 100, 60, 20), kPanel, true);
    auto* grid = panel->AddComponent<LevelGrid>();
    grid->world = world;
    grid->columns = 10;
    const Rect r = panel->rect;
    grid->area = Rect{r.x + 50, r.y + 90, r.w - 100, r.h - 130};
    AccentStrip(panel);
    LocLabel("Title", panel, StretchX(0, 16, 56, 20, 20), titleKey, 40.0f);
    WorldStars("Stars", panel, At(kTopRight, -30, 22, 290, 44), world, TextAlign::Right);
    // What unlocks a locked mission, shown for a moment when one is tapped.
    auto* notice = panel->AddComponent<LockedMissionNotice>();
    notice->notice = kit::Label("LockedNotice", panel, StretchX(1, -10, 36, 20, 20), "", 26.0f, TextAlign::Center, kAccent);
    notice->notice->gameObject()->SetActive(false);
    return panel;
}

void BuildLevelMenu() {
    kit::Panel("Background", nullptr, Stretch(), Color{0.04f, 0.05f, 0.07f, 1});
    GameObject* top = kit::Panel("TopBar", nullptr, StretchX(0, 0, kTopBarHeight), kPanel);
    LocLabel("Title", top, At(kTop, 0, 14, 800, 56), "menu_level_map", 40.0f);
    Text* money = MoneyReadout(top);

    GameObject* world1 = WorldPanel("World1Panal", 1, "menu_world_1");
    GameObject* world2 = WorldPanel("World2Panal", 2, "menu_world_2");

    // The worlds screen, drawn above the two world panels while they are still up at the start: a world
    // button in each half of the screen under the top bar.
    GameObject* map = kit::Panel("MapPanal", nullptr, Stretch(140, 120, 140, 80), kPanel);
    AccentStrip(map);
    LocLabel("Heading", map, StretchX(0, 20, 50, 20, 20), "menu_choose_world", 36.0f);
    Button* w1 = LocButton("World1Button", map, Span(kTopLeft, kBottom, 50, 100, 30, 60), "menu_world_1",
                           Color{0.18f, 0.36f, 0.28f, 1}, 40.0f);
    Button* w2 = LocButton("World2Button", map, Span(kTop, kBottomRight, 30, 100, 50, 60), "menu_world_2",
                           Color{0.40f, 0.22f, 0.18f, 1}, 40.0f);
    LocLabel("World1Range", w1->gameObject(), StretchX(1, -40, 40), "menu_world_1_range", 24.0f, TextAlign::Center,
             kTextDim);
    LocLabel("World2Range", w2->gameObject(), StretchX(1, -40, 40), "menu_world_2_range", 24.0f, TextAlign::Center,
             kTextDim);
    WorldStars("World1Stars", w1->gameObject(), StretchX(1, -96, 44), 1, TextAlign::Center);
    WorldStars("World2Stars", w2->gameObject(), StretchX(1, -96, 44), 2, TextAlign::Center);

    Button* back1 = LocButton("backButton1", nullptr, At(kTopLeft, 24, 16, 170, 52), "menu_back", kDanger);
    Button* back2 = LocButton("backButton2", nullptr, At(kTopLeft, 24, 16, 170, 52), "menu_back", kDanger);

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
    Button* unlockButton = kit::MakeButton("UnlockAllButton", dev, At(kBottomRight, -8, -6, 28, 20), "",
                                           Color{0.12f, 0.13f, 0.16f, 0.6f});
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
