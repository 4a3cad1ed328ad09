// The mission scene, built for each mission name: the mission's own arena, the player's 25 spawn
// points, the fifteen spawner groups (one comes alive per mission), the HUD, the pause, settings and
// inventory panels, the won and lost menus, the fades and pop-ups, and the components that run them.
#include "scenes/MissionScene.h"

#include <array>
#include <string>
#include <vector>

#include "armory/WeaponEquipManager.h"
#include "menus/BackButton.h"
#include "menus/DetectLastLevel.h"
#include "menus/LevelHelper.h"
#include "menus/SettingsPanelBuilder.h"
#include "mission/AutoPause.h"
#include "mission/CamAndWeapAnims.h"
#include "mission/Cheat_Godmode.h"
#include "mission/EnemyKilled_ScorePopup.h"
#include "mission/Gernade_Script.h"
#include "mission/HealthButton_Script.h"
#include "mission/LevelManager.h"
#include "mission/MissionTable.h"
#include "mission/SpawnPoint.h"
#include "mission/SpawnerGroup.h"
#include "platform/fpskit.h"
#include "platform/layout.h"
#include "platform/levels.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "scenes/MissionArena.h"
#include "scenes/MissionFireButton.h"
#include "scenes/MissionHud.h"
#include "scenes/MenuWidgets.h"
#include "scenes/MissionOverlay.h"
#include "scenes/WonMenuStars.h"

namespace hm {

namespace missionscene {
namespace {

namespace kit = hm::scenekit;
using namespace kit::colors;
using namespace layout;
using menuscenes::Bind;
using menuscenes::LocButton;
using menuscenes::LocLabel;
using menuscenes::PlainButton;

// ---------------------------------------------------------------------------------------------------
// The arena comes from the mission's number (MissionArena.h); the spawn points and the spawner groups'
// spots stand where it put them.

constexpr Color kMarker{0.85f, 0.75f, 0.25f, 1.0f};

// Makes one tagged object for each position the arena generated and returns them in the same
// order; BuildMission hands the list to SpawnPoint. The mesh on each is a flat disc that marks the
// place.
std::vector<GameObject*> BuildPlayerSpawns(const arena::Layout& layout) {
    std::vector<GameObject*> points;
    GameObject* holder = CreateObject("SpawnLocations");
    for (std::size_t i = 0; i < layout.playerSpawns.size(); ++i) {
        GameObject* p = CreateObject("SpawnLocation " + std::to_string(i), holder);
        p->setTag("SpawnPoint");
        // Positions are local to the holder, so moving the holder would shift all the points. The
        // turn below grows by 37 degrees a point and wraps: point 9 gets 333, point 10 gets 370 -
        // 360 = 10.
        p->localPosition = layout.playerSpawns[i];
        // A spawn point's own turn must not turn the player; some are turned to show it.
        p->localEulerAngles = Vec3{0.0f, static_cast<float>((i * 37) % 360), 0.0f};
        auto* mark = p->AddComponent<MeshRenderer>();
        mark->primitive = Primitive::Cylinder;
        mark->scale = Vec3{0.8f, 0.02f, 0.8f};
        mark->color = kMarker;
        points.push_back(p);
    }
    return points;
}

// Builds every group with its spots and leaves it inactive. The level manager receives the list as
// EnemySpawner, and a group's place in it is its number g, so the order must stay.
std::vector<GameObject*> BuildSpawnerGroups(const arena::Layout& layout) {
    std::vector<GameObject*> groups;
    const std::vector<Vec3>& spots = layout.enemySpots;
    for (int g = 0; g < MissionTable::kGroupCount; ++g) {
        GameObject* group = CreateObject("EnemySpawner " + std::to_string(g));
        auto* spawner = group->AddComponent<SpawnerGroup>();
        spawner->killTarget = MissionTable::GroupEnemies(g);
        // Whole-number division raises the limit by one every five groups: groups 0 to 4 allow 4
        // enemies alive, 5 to 9 allow 5, and 10 to 14 allow 6.
        spawner->maxAlive = 4 + g / 5;
        spawner->extraEnemies = 3;
        spawner->initialWave = 3;
        // Each group starts its round of the spots elsewhere, so missions look different.
        for (std::size_t k = 0; k < spots.size(); ++k) {
            // Walks the spots in steps of 5 from a start of 3 * g. With 12 spots, group 1 takes 3,
            // 8, 1, 6 and so on. The walk reaches each spot once only while the number of spots is
            // not a multiple of 5; with 10 it would alternate between two. With no spots the loop
            // body does not run, so there is no division by zero.
            const Vec3& at = spots[(k * 5 + static_cast<std::size_t>(g) * 3) % spots.size()];
            GameObject* spot = CreateObject("Spot " + std::to_string(k), group);
            spot->localPosition = at;
            spawner->spawnSpots.push_back(spot);
        }
        group->SetActive(false);
        groups.push_back(group);
    }
    return groups;
}

// ---------------------------------------------------------------------------------------------------
// Screens

GameObject* Scrim(const std::string& name) { return kit::Panel(name, nullptr, Stretch(), kScrim, false); }

// A result menu's rows: a caption and a value on each, 46 units apart.
constexpr float kResultRowPitch = 46.0f;

// A caption and a value on row `index` of a result menu's rows; returns the value label.
Text* ResultRow(GameObject* rows, int index, const std::string& name, const std::string& key) {
    // Row 2 starts at 2 + 2 * 46 = 94 and is 40 high, which leaves 6 units before row 3 at 140.
    const float y = 2.0f + static_cast<float>(index) * kResultRowPitch;
    LocLabel(name + "Caption", rows, At(kTopLeft, 20, y, 300, 40), key, 28.0f, TextAlign::Left, kTextDim);
    return kit::Label(name + "Value", rows, At(kTopLeft, 340, y, 200, 40), "0", 30.0f, TextAlign::Right);
}

// The parts of a result menu that are needed after it is built: root is the scrim, shown and
// hidden as a whole, panel is the box that takes the buttons, and the labels are filled in by the
// level manager.
struct ResultMenu {
    GameObject* root = nullptr;
    GameObject* panel = nullptr;
    Text* levelName = nullptr;
    Text* kills = nullptr;
    Text* time = nullptr;
    Text* headShots = nullptr;
    Text* money = nullptr;
};

// The won and lost menus' panel at the centre: the title, the level's name and the rows; the buttons
// below them go in two columns.
constexpr float kResultButtonsTop = 350.0f, kResultButtonPitch = 80.0f;
RectAnchors ResultButton(int column, int line, float width = 250.0f) {
    return At(kTopLeft, 40.0f + column * 270.0f, kResultButtonsTop + line * kResultButtonPitch, width, 60);
}

// Makes what the won and lost menus have in common. The buttons are left to the caller, because
// the two menus offer different ones.
ResultMenu BuildResultMenu(const std::string& name, const std::string& titleKey, Color accent) {
    ResultMenu m;
    m.root = Scrim(name);
    m.panel = kit::Panel("Panel", m.root, At(kCentre, 0, 15, 600, 570), kPanel);
    menuscenes::AccentStrip(m.panel, 6, accent);
    LocLabel("Title", m.panel, StretchX(0, 18, 56, 20, 20), titleKey, 44.0f, TextAlign::Center, accent);
    m.levelName = kit::Label("LevelName", m.panel, StretchX(0, 76, 40, 20, 20), "", 30.0f);
    // The four rows need 2 + 3 * 46 + 40 = 180 of these 200 units. A fifth would end at 226, which
    // is 356 on the panel and runs into the buttons at 350.
    GameObject* rows = kit::Group("Rows", m.panel, At(kTopLeft, 20, 130, 560, 200));
    m.kills = ResultRow(rows, 0, "Kills", "mission_kills");
    m.time = ResultRow(rows, 1, "Time", "mission_time_left");
    m.headShots = ResultRow(rows, 2, "HeadShots", "mission_headshots");
    m.money = ResultRow(rows, 3, "Money", "mission_money_gained");
    return m;
}

// The controls and labels that BuildMission wires up later. BuildHud cannot bind most of them
// itself, since the components with the handlers do not exist yet at that point; only the reload
// button arrives already bound.
struct Hud {
    Text* kills = nullptr;
    Text* time = nullptr;
    Button* pause = nullptr;
    Button* inventory = nullptr;
    Button* health = nullptr;
    Text* healthCount = nullptr;
    Button* grenade = nullptr;
    Text* grenadeCount = nullptr;
    Button* fire = nullptr;
    Button* switchLeft = nullptr;
    Button* switchRight = nullptr;
    PlayerHud player;
};

// A HUD box with a caption over its value; returns the value label.
Text* HudBox(GameObject* hud, const std::string& name, const RectAnchors& at, const std::string& captionKey,
             const std::string& valueName, const std::string& value) {
    // The caption takes 4 to 30 and the value 32 to 78, which suits the height of 84 that both
    // callers pass.
    GameObject* box = kit::Panel(name, hud, at, kPanel);
    LocLabel("Caption", box, StretchX(0, 4, 26), captionKey, 22.0f, TextAlign::Center, kTextDim);
    return kit::Label(valueName, box, StretchX(0, 32, 46), value, 36.0f);
}

Hud BuildHud() {
    Hud h;
    // Each control keeps to its corner or edge of the screen.
    GameObject* hud = kit::Group("HUD", nullptr);
    // Made before the other children of the HUD so that they are drawn over it, then passed to
    // BuildPlayerHud at the end, which collects its bands.
    GameObject* vignette = BuildLowHealthVignette(hud);
    h.kills = HudBox(hud, "KillsBox", At(kTopLeft, 20, 16, 240, 84), "mission_hud_kills", "EnimiesText", "0 / 0");
    h.time = HudBox(hud, "TimeBox", At(kTop, 0, 16, 200, 84), "mission_hud_time", "TimeText", "0:0");

    h.inventory = LocButton("InventoryButton", hud, At(kTopRight, -110, 16, 140, 64), "mission_hud_inventory", kButton, 22.0f);
    h.pause = PlainButton("PauseButton", hud, At(kTopRight, -20, 16, 76, 64), "II", kButton, 30.0f);

    // Shares the screen's centre with the hit markers and the ring of damage arrows that
    // BuildPlayerHud adds, so moving one means moving all three.
    GameObject* cross = CreateObject("Crosshair", hud);
    cross->SetAnchors(At(kCentre, 0, 0, 24, 24));
    auto* crossImage = cross->AddComponent<Image>();
    crossImage->sprite = "crosshair";
    crossImage->color = Color{1, 1, 1, 0.9f};

    // Offsets from a bottom corner run upwards as they get more negative. The button covers 118 to
    // 190 above the edge and its count 134 to 174, so both are centred on 154; the grenade pair
    // below is centred on 66 in the same way.
    h.health = LocButton("HealthButton", hud, At(kBottomLeft, 24, -118, 150, 72), "mission_hud_health", kGood, 24.0f);
    h.healthCount = kit::Label("RemainingHealthPacks", hud, At(kBottomLeft, 180, -134, 70, 40), "0", 32.0f, TextAlign::Left);
    h.grenade = LocButton("GrenadeButton", hud, At(kBottomLeft, 24, -30, 150, 72), "mission_hud_grenade", kDanger, 24.0f);
    h.grenadeCount = kit::Label("RemainingGrenades", hud, At(kBottomLeft, 180, -46, 70, 40), "0", 32.0f, TextAlign::Left);

    // Measured from the right edge, the fire button covers 20 to 190 and the switch buttons 210 to
    // 290 and 300 to 380, so none of them overlap.
    h.switchLeft = PlainButton("SwitchLeftButton", hud, At(kBottomRight, -300, -30, 80, 70), "<", kButton, 36.0f);
    h.switchRight = PlainButton("SwitchRightButton", hud, At(kBottomRight, -210, -30, 80, 70), ">", kButton, 36.0f);
    h.fire = LocButton("FireButton", hud, At(kBottomRight, -20, -50, 170, 170), "mission_hud_fire", kDanger, 32.0f);
    h.player = BuildPlayerHud(hud, vignette);
    return h;
}

// A dialog's buttons in one column, `pitch` apart from `top`.
RectAnchors ColumnButton(float top, int index, float pitch = 78.0f) {
    // In the pause menu, with top 90, the fifth button starts at 90 + 4 * 78 = 402 and ends at
    // 466, inside the panel of 500. A sixth would not fit.
    return At(kTop, 0, top + static_cast<float>(index) * pitch, 320, 64);
}

// ---------------------------------------------------------------------------------------------------

void BuildMission(const std::string& levelName) {
    // The name under which this scene runs is the level the mission controller and the spawn read.
    LevelService::RecordCurrentLevel(levelName);

    // Generated once and shared, so that the arena, the player's points and the enemies' spots
    // agree with each other.
    const arena::Layout layout = arena::Generate(MissionTable::MissionNumber(levelName));
    arena::Build(layout);
    std::vector<GameObject*> playerSpawns = BuildPlayerSpawns(layout);
    std::vector<GameObject*> spawners = BuildSpawnerGroups(layout);

    // Six weapon pickups the equip manager uses at every apply; out of the way below the floor.
    GameObject* pickups = CreateObject("WeaponPickups");
    pickups->localPosition = Vec3{0, -20, 0};
    // These positions, the names, the sprites further down and the lists of pickups, signs and
    // equip buttons all use the same index for the same gun, so reordering one means reordering
    // all. The values are inventory positions, the numbering GunName uses as well.
    const std::array<int, 6> positions{5, 3, 2, 6, 7, 8};  // MP5, Pistol, Knife, AK48, M16, Sniper
    const std::array<const char*, 6> gunNames{"MP5", "Pistol", "Knife", "AK48", "M16", "Sniper"};
    std::vector<WeaponPickup*> pickupList;
    for (int i = 0; i < 6; ++i) {
        GameObject* p = CreateObject(std::string("Pickup ") + gunNames[i], pickups);
        auto* pick = p->AddComponent<WeaponPickup>();
        pick->weaponPosition = positions[static_cast<std::size_t>(i)];
        // The same six pickups serve again and again, so none may remove itself when used.
        pick->removeOnUse = false;
        pickupList.push_back(pick);
    }

    // Screens are created from back to front: the HUD, then the pop-ups and the fades, then the
    // menus. A later one is drawn over an earlier one where they overlap.
    Hud hud = BuildHud();

    // Pop-ups: each drifts up and hides itself again. They rise right of the crosshair, between the clock
    // and the weapons button, clear of the hit marker and the damage arrows.
    GameObject* killPopup = kit::Panel("EnemyKilled_PopUp", nullptr, At(kCentre, 270, -46, 220, 52),
                                       Color{0.10f, 0.30f, 0.14f, 0.85f}, false);
    // Left empty because the level manager receives this label and writes it; the head-shot pop-up
    // has a fixed text instead.
    Text* killPopupText = kit::Label("Text", killPopup, Stretch(), "", 30.0f);
    // The component sits on the object that it moves and hides, so popUPpanal points to its own
    // owner.
    killPopup->AddComponent<EnemyKilled_ScorePopup>()->popUPpanal = killPopup;
    // Stands 58 units above the kill pop-up. Both are 52 high, so 6 units stay free between them
    // when both are shown.
    GameObject* headPopup = kit::Panel("HeadShotPopUP", nullptr, At(kCentre, 270, -104, 220, 52),
                                       Color{0.45f, 0.12f, 0.10f, 0.85f}, false);
    LocLabel("Text", headPopup, Stretch(), "mission_headshot", 30.0f, TextAlign::Center, kAccent);
    headPopup->AddComponent<EnemyKilled_ScorePopup>()->popUPpanal = headPopup;

    // Cheat indicator and its small button.
    GameObject* godOn = kit::Panel("GodmodeOn", nullptr, At(kTopLeft, 20, 108, 240, 32), Color{0.45f, 0.32f, 0.05f, 0.85f}, false);
    LocLabel("Text", godOn, Stretch(), "mission_god_mode", 22.0f, TextAlign::Center, kAccent);
    Button* cheatButton = kit::MakeButton("CheatGodmodeButton", nullptr, At(kBottomRight, -4, -4, 24, 18), "",
                                          Color{0.12f, 0.13f, 0.16f, 0.5f});

    // The fades: the one that clears at the start and the one that darkens at the end.
    GameObject* fadeOutObj = CreateObject("FadeOutImage");
    fadeOutObj->SetAnchors(Stretch());
    auto* fadeOut = fadeOutObj->AddComponent<Image>();
    fadeOut->color = Color{0, 0, 0, 1};
    GameObject* fadeInObj = CreateObject("FadeInImage");
    fadeInObj->SetAnchors(Stretch());
    auto* fadeIn = fadeInObj->AddComponent<Image>();
    fadeIn->color = Color{0, 0, 0, 1};

    // The menus are dialogs at the centre of the screen, over a scrim.
    // Pause menu.
    GameObject* pauseMenu = Scrim("PauseMenu");
    GameObject* pausePanel = kit::Panel("Panel", pauseMenu, At(kCentre, 0, 0, 400, 500), kPanel);
    LocLabel("Title", pausePanel, StretchX(0, 16, 56, 20, 20), "mission_paused", 42.0f);
    Button* resume = LocButton("ResumeButton", pausePanel, ColumnButton(90, 0), "mission_resume", kGood);
    Button* settings = LocButton("SettingsButton", pausePanel, ColumnButton(90, 1), "mission_settings");
    Button* restart = LocButton("RestartButton", pausePanel, ColumnButton(90, 2), "mission_restart");
    Button* pauseLevels = LocButton("LevelMenuButton", pausePanel, ColumnButton(90, 3), "mission_level_menu");
    Button* pauseMain = LocButton("MainMenuButton", pausePanel, ColumnButton(90, 4), "mission_main_menu", kDanger);

    // Settings panel.
    GameObject* settingPanal = Scrim("SettingPanal");
    GameObject* settingsBox = kit::Panel("Panel", settingPanal, At(kCentre, 0, 0, 640, 580), kPanel);
    LocLabel("Title", settingsBox, StretchX(0, 14, 52, 20, 20), "mission_settings", 40.0f);
    // The area ends at 80 + 400 = 480, and the back button starts at 580 - 20 - 60 = 500, so the
    // two stay 20 apart.
    BuildSettingsPanel(settingsBox, At(kTopLeft, 30, 80, 580, 400));
    Button* settingsBack = LocButton("SettingsBackButton", settingsBox, At(kBottom, 0, -20, 200, 60), "mission_back", kDanger);

    // Inventory panel: the six guns with their equip signs, in two columns.
    GameObject* inventory = Scrim("InventoryPanal");
    GameObject* invBox = kit::Panel("Panel", inventory, At(kCentre, 0, 0, 900, 560), kPanel);
    LocLabel("Title", invBox, StretchX(0, 14, 52, 20, 20), "mission_inventory", 40.0f);
    std::vector<GameObject*> signs;
    std::vector<Button*> equipButtons;
    const std::array<const char*, 6> gunSprites{"gun_mp5", "gun_pistol", "gun_knife", "gun_ak48", "gun_m16", "gun_sniper"};
    for (int i = 0; i < 6; ++i) {
        // Gun i goes to column i % 2 and row i / 2: gun 3, the AK48, lands at x = 40 + 420 = 460
        // and y = 90 + 120 = 210. The last row ends at 430, above the apply and cancel buttons,
        // which start at 480.
        const float x = 40.0f + static_cast<float>(i % 2) * 420.0f;
        const float y = 90.0f + static_cast<float>(i / 2) * 120.0f;
        GameObject* row = kit::Panel(std::string("Gun ") + gunNames[i], invBox, At(kTopLeft, x, y, 400, 100), kPanelLight);
        GameObject* pic = CreateObject("Picture", row);
        pic->SetAnchors(At(kTopLeft, 10, 10, 120, 80));
        auto* picImage = pic->AddComponent<Image>();
        picImage->sprite = gunSprites[static_cast<std::size_t>(i)];
        // PlainButton shows its text as given, where LocButton takes a key, so these captions do
        // not follow the language.
        Button* equip = PlainButton(std::string("Equip ") + gunNames[i], row, At(kTopLeft, 140, 18, 150, 64), gunNames[i]);
        equipButtons.push_back(equip);
        // One sign for each gun, kept in a list for the equip manager, which gets it in the same
        // order as the pickups.
        GameObject* sign = kit::Panel(std::string("Equiped ") + gunNames[i], row, At(kTopLeft, 300, 30, 90, 40), kGood, false);
        LocLabel("Text", sign, Stretch(), "mission_equipped", 20.0f);
        signs.push_back(sign);
    }
    Button* apply = LocButton("ApplyButton", invBox, At(kBottom, -120, -20, 200, 60), "mission_apply", kGood);
    Button* cancel = LocButton("CancelButton", invBox, At(kBottom, 120, -20, 200, 60), "mission_cancel", kDanger);

    // Won and lost menus.
    ResultMenu won = BuildResultMenu("WonMenu", "mission_won", kGood);
    GameObject* wonPanel = won.panel;
    Button* wonContinue = LocButton("ContinueButton", wonPanel, ResultButton(0, 0), "mission_continue", kGood);
    // Takes the very same place as the continue button, so only one of the two may be active at a
    // time. This one starts hidden, and DetectLastLevel below holds the pair to swap.
    Button* wonLevelMap = LocButton("LevelMapButton", wonPanel, ResultButton(0, 0), "mission_level_map", kGood);
    wonLevelMap->gameObject()->SetActive(false);
    Button* wonRestart = LocButton("RestartButton", wonPanel, ResultButton(1, 0), "mission_restart");
    Button* wonLevels = LocButton("LevelMenuButton", wonPanel, ResultButton(0, 1), "mission_level_menu");
    Button* wonMain = LocButton("MainMenuButton", wonPanel, ResultButton(1, 1), "mission_main_menu", kDanger);

    ResultMenu lost = BuildResultMenu("LoseMenu", "mission_lost", kDanger);
    GameObject* lostPanel = lost.panel;
    // A width of 520 spans both columns, since retry is alone on its line.
    Button* lostRetry = LocButton("RetryButton", lostPanel, ResultButton(0, 0, 520), "mission_retry", kGood);
    Button* lostLevels = LocButton("LevelMenuButton", lostPanel, ResultButton(0, 1), "mission_level_menu");
    Button* lostMain = LocButton("MainMenuButton", lostPanel, ResultButton(1, 1), "mission_main_menu", kDanger);

    // A banner without a scrim, so the view behind it stays visible. It still joins the overlay's
    // layers at the end, which means that MenuShown counts it as a menu.
    GameObject* outOfTime = kit::Panel("OutOfTime", nullptr, At(kTop, 0, 18, 500, 60), kDanger, false);
    LocLabel("Text", outOfTime, Stretch(), "mission_out_of_time", 34.0f);

    // ---- Components ----
    GameObject* manager = CreateObject("LevelManager");
    // Added before any wiring, because the handlers, the reason line, the stars and the automatic
    // pause all take this pointer.
    auto* lm = manager->AddComponent<LevelManager>();
    // The soldiers' uniforms of the mission's world; the effects seeded by the mission's number.
    auto* look = manager->AddComponent<BattleLook>();
    look->world = layout.world;
    look->seed = static_cast<std::uint32_t>(MissionTable::MissionNumber(levelName));
    lm->InventoryPanal = inventory;
    lm->fadeOutImage = fadeOut;
    // This field takes the Image and FadeInImage takes the object that carries it; the two names
    // differ only in the case of the first letter.
    lm->fadeInImage = fadeIn;
    lm->FadeInImage = fadeInObj;
    lm->OutOfTime = outOfTime;
    lm->EnimiesText = hud.kills;
    lm->TimeText = hud.time;
    // The won and lost menus have separate labels for the same values, so a row added in
    // BuildResultMenu needs a field for each menu here.
    lm->EnimiesKilledLoseMenuText = lost.kills;
    lm->TimeLoseMenuText = lost.time;
    lm->HeadShotLoseMenuText = lost.headShots;
    lm->LevelNameLoseMenuText = lost.levelName;
    lm->MoneyGainedTextLoseMenu = lost.money;
    lm->EnimiesKilledWonMenuText = won.kills;
    lm->TimeWonMenuText = won.time;
    lm->HeadShotWonMenuText = won.headShots;
    lm->LevelNameWonMenuText = won.levelName;
    lm->MoneyGainedTextWonMenu = won.money;
    lm->EnemyKilled_PopUpText = killPopupText;
    lm->EnemyKilled_PopUp = killPopup;
    lm->HeadShotPopUP = headPopup;
    // The roots are handed over, not the panels, so that the scrim appears and goes together with
    // its menu.
    lm->LoseMenu = lost.root;
    lm->WonMenu = won.root;
    lm->PauseMenu = pauseMenu;
    lm->SettingPanal = settingPanal;
    // The index in this list is the group's number, as BuildSpawnerGroups made it.
    lm->EnemySpawner = spawners;
    lm->timeMultiplier = 2.0f;
    // Both add to a finished result panel and read the controller, so they come after the menus
    // and the level manager have been made.
    BuildLostReason(lostPanel, lm);
    BuildWonMenuStars(wonPanel, lm);

    // Several menus share a handler: restart serves the pause and won menus, and menuButtonPressed
    // and MainMenuButtonPressed serve the pause, won and lost menus. A change to one of these
    // methods therefore shows in each menu that uses it.
    Bind(hud.pause, HM_HANDLER(lm, LevelManager, PauseButtonClicked));
    Bind(hud.inventory, HM_HANDLER(lm, LevelManager, InventoryButtonPressed));
    Bind(resume, HM_HANDLER(lm, LevelManager, ResumeButtonPressed));
    Bind(settings, HM_HANDLER(lm, LevelManager, SettingButtonPressed));
    Bind(settingsBack, HM_HANDLER(lm, LevelManager, SettingBackButtonPressed));
    Bind(restart, HM_HANDLER(lm, LevelManager, RestartButtonPressed));
    Bind(pauseLevels, HM_HANDLER(lm, LevelManager, menuButtonPressed));
    Bind(pauseMain, HM_HANDLER(lm, LevelManager, MainMenuButtonPressed));
    Bind(cancel, HM_HANDLER(lm, LevelManager, CanalButtonPressed));
    Bind(wonContinue, HM_HANDLER(lm, LevelManager, ContinueButtonPressed));
    // Stands where continue would be but runs the level menu's handler, the same one as wonLevels.
    Bind(wonLevelMap, HM_HANDLER(lm, LevelManager, menuButtonPressed));
    Bind(wonRestart, HM_HANDLER(lm, LevelManager, RestartButtonPressed));
    Bind(wonLevels, HM_HANDLER(lm, LevelManager, menuButtonPressed));
    Bind(wonMain, HM_HANDLER(lm, LevelManager, MainMenuButtonPressed));
    Bind(lostRetry, HM_HANDLER(lm, LevelManager, RetryButtonPressed));
    Bind(lostLevels, HM_HANDLER(lm, LevelManager, menuButtonPressed));
    Bind(lostMain, HM_HANDLER(lm, LevelManager, MainMenuButtonPressed));

    // The fields name each panel together with a button that leads out of it: settings with its
    // back button, inventory with cancel, and the lost and won menus with their main menu buttons.
    // When a button is replaced, its field here has to follow.
    auto* back = manager->AddComponent<BackButton>();
    back->sceneEnum = SceneEnum::Gameplay;
    back->fieldsForGameplay.pausePanel = pauseMenu;
    back->fieldsForGameplay.settingsPanel = settingPanal;
    back->fieldsForGameplay.inventoryPanel = inventory;
    back->fieldsForGameplay.winPanel = won.root;
    back->fieldsForGameplay.losePanel = lost.root;
    back->fieldsForGameplay.pauseButton = hud.pause;
    back->fieldsForGameplay.resumeButton = resume;
    back->fieldsForGameplay.settingsBackButton = settingsBack;
    back->fieldsForGameplay.inventoryBackButton = cancel;
    back->fieldsForGameplay.loseToMenuButton = lostMain;
    back->fieldsForGameplay.winToMenuButton = wonMain;

    manager->AddComponent<AutoPause>()->levelManager = lm;

    // Holds the two won-menu buttons that share one place. The one to turn off must be the one
    // built active and the one to turn on the one built hidden, or both would show at once or
    // neither.
    auto* last = manager->AddComponent<DetectLastLevel>();
    last->thingsToTurnOff = {wonContinue->gameObject()};
    last->thingsToTurnOn = {wonLevelMap->gameObject()};

    manager->AddComponent<LevelHelper>()->levelsToHelp = {10, 20, 30, 40, 50, 60, 70, 80, 90};

    auto* anims = manager->AddComponent<CamAndWeapAnims>();
    anims->camPosAnim = Vec3{0.0f, -0.02f, 0.0f};
    anims->camAngleAnim = Vec3{1.5f, 0.0f, 0.0f};
    anims->weapPosAnim = Vec3{0.0f, -0.04f, -0.05f};
    anims->weapAngleAnim = Vec3{-4.0f, 0.0f, 0.0f};

    // The indicator and the small button belong to this component, not to the level manager, so
    // the button is bound to it directly.
    auto* god = manager->AddComponent<Cheat_Godmode>();
    god->godmodeOn = godOn;
    god->isGameplay = true;
    Bind(cheatButton, HM_HANDLER(god, Cheat_Godmode, SwitchGodMode));

    // Takes the points in the order BuildPlayerSpawns made them. This object must be created
    // before the menu layer at the end, whose start relies on the player being there.
    GameObject* spawnObj = CreateObject("SpawnPoint");
    spawnObj->AddComponent<SpawnPoint>()->spawnLocations = playerSpawns;

    GameObject* equipObj = CreateObject("WeaponEquipManager");
    auto* wem = equipObj->AddComponent<WeaponEquipManager>();
    // Signs, pickups and the number bound to each equip button below all follow the order of
    // gunNames, so the same number means the same gun in each.
    wem->weaponEquip_txt = signs;
    wem->weaponPickup_button = pickupList;
    for (int i = 0; i < 6; ++i)
        Bind(equipButtons[static_cast<std::size_t>(i)], HM_HANDLER(wem, WeaponEquipManager, EquipUniversalButton, i));
    // Apply goes to the equip manager, while the cancel button beside it was bound to the level
    // manager above.
    Bind(apply, HM_HANDLER(wem, WeaponEquipManager, RefreshWeaponInventory));
    Bind(hud.grenade, HM_HANDLER(wem, WeaponEquipManager, ThrowGrenade));
    // The argument gives the direction: false for the left button, true for the right.
    Bind(hud.switchLeft, HM_HANDLER(wem, WeaponEquipManager, SwitchWeapon, false));
    Bind(hud.switchRight, HM_HANDLER(wem, WeaponEquipManager, SwitchWeapon, true));

    // Sits on the button's own object and is also given the button and the label beside it, so the
    // control and its count are handled in one place.
    auto* health = hud.health->gameObject()->AddComponent<HealthButton_Script>();
    health->HealthButton = hud.health;
    health->RemainingHealthPacks = hud.healthCount;
    Bind(hud.health, HM_HANDLER(health, HealthButton_Script, addhealth));

    // This component only receives the count label; the tap itself goes to ThrowGrenade of the
    // equip manager, bound above.
    hud.grenade->gameObject()->AddComponent<Gernade_Script>()->RemainingGrenades = hud.grenadeCount;

    // The component needs no fields, because it looks up the current weapon at each tap.
    auto* fire = hud.fire->gameObject()->AddComponent<MissionFireButton>();
    Bind(hud.fire, HM_HANDLER(fire, MissionFireButton, Fire));

    // Created after the spawn, so it starts after the player exists.
    CreateObject("MenuLayer")->AddComponent<MissionOverlay>()->layers = {pauseMenu, settingPanal, inventory,
                                                                           won.root, lost.root, outOfTime};
}

}  // namespace
}  // namespace missionscene

// The way into the builder from outside, since BuildMission is local to this source. The name must
// be one that MissionTable::MissionNumber understands, because the arena and the seed of the
// effects come from that number.
void BuildMissionScene(const std::string& levelName) { missionscene::BuildMission(levelName); }

// Registers each mission from 1 to kMissionCount under two spellings, with and without a space, so
// that both "Mission 7" and "Mission7" find the scene. The spelling used is also the one recorded
// as the current level.
void RegisterMissionScenes() {
    for (int n = 1; n <= MissionTable::kMissionCount; ++n) {
        for (const std::string& name : {"Mission " + std::to_string(n), "Mission" + std::to_string(n)}) {
            // The name is captured by copy: the string in the loop is gone by the time the scene
            // is built, so a reference would dangle.
            SceneManager::Register(name, [name] { BuildMissionScene(name); });
        }
    }
}

}  // namespace hm
