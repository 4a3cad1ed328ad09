// The mission scene, built for each mission name: the mission's own arena, the player's 25 spawn
// points, the fifteen spawner groups (one comes alive per mission), the HUD, the pause, settings and
// inventory panels, the won and lost menus, the fades and pop-ups, and the components that run them.
#include "scenes/MissionScene.h"

#include <array>
#include <string>
#include <vector>

#include "armory/WeaponEquipManager.h"
#include "localisation/LocalisedUIText.h"
#include "menus/BackButton.h"
#include "menus/ClickSound.h"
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
#include "scenes/MissionOverlay.h"
#include "scenes/WonMenuStars.h"
#include "scenes/SceneKit.h"

namespace hm {

namespace missionscene {
namespace {

namespace kit = hm::scenekit;
using kit::Bind;
using namespace kit::colors;

// A label whose authored text is a key of the language tables.
Text* LocLabel(const std::string& name, GameObject* parent, Rect r, const std::string& key, float size = 28.0f,
               TextAlign align = TextAlign::Center, Color color = kText) {
    Text* t = kit::Label(name, parent, r, key, size, align, color);
    t->gameObject()->AddComponent<LocalisedUIText>();
    return t;
}

// A button with a click sound and a caption that is not a word (a number, a symbol, a gun's name).
Button* PlainButton(const std::string& name, GameObject* parent, Rect r, std::string caption, Color color = kButton,
                    float fontSize = 28.0f) {
    Button* b = kit::MakeButton(name, parent, r, std::move(caption), color, fontSize);
    b->gameObject()->AddComponent<ClickSound>();
    return b;
}

// A button with a click sound and a localised caption.
Button* LocButton(const std::string& name, GameObject* parent, Rect r, const std::string& key, Color color = kButton,
                  float fontSize = 28.0f) {
    Button* b = PlainButton(name, parent, r, key, color, fontSize);
    if (GameObject* caption = b->gameObject()->FindChild("Text")) caption->AddComponent<LocalisedUIText>();
    return b;
}

// ---------------------------------------------------------------------------------------------------
// The arena comes from the mission's number (MissionArena.h); the spawn points and the spawner groups'
// spots stand where it put them.

constexpr Color kMarker{0.85f, 0.75f, 0.25f, 1.0f};

std::vector<GameObject*> BuildPlayerSpawns(const arena::Layout& layout) {
    std::vector<GameObject*> points;
    GameObject* holder = CreateObject("SpawnLocations");
    for (std::size_t i = 0; i < layout.playerSpawns.size(); ++i) {
        GameObject* p = CreateObject("SpawnLocation " + std::to_string(i), holder);
        p->setTag("SpawnPoint");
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

std::vector<GameObject*> BuildSpawnerGroups(const arena::Layout& layout) {
    std::vector<GameObject*> groups;
    const std::vector<Vec3>& spots = layout.enemySpots;
    for (int g = 0; g < MissionTable::kGroupCount; ++g) {
        GameObject* group = CreateObject("EnemySpawner " + std::to_string(g));
        auto* spawner = group->AddComponent<SpawnerGroup>();
        spawner->killTarget = MissionTable::GroupEnemies(g);
        spawner->maxAlive = 4 + g / 5;
        spawner->extraEnemies = 3;
        spawner->initialWave = 3;
        // Each group starts its round of the spots elsewhere, so missions look different.
        for (std::size_t k = 0; k < spots.size(); ++k) {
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

GameObject* Scrim(const std::string& name) {
    GameObject* scrim = kit::Panel(name, nullptr, Rect{0, 0, kCanvasWidth, kCanvasHeight}, kScrim, false);
    layout::Fill(scrim);
    return scrim;
}

// A caption and a value on one row of a result menu; returns the value label.
Text* ResultRow(GameObject* parent, float y, const std::string& name, const std::string& key) {
    LocLabel(name + "Caption", parent, Rect{380, y, 300, 40}, key, 28.0f, TextAlign::Left, kTextDim);
    return kit::Label(name + "Value", parent, Rect{700, y, 200, 40}, "0", 30.0f, TextAlign::Right);
}

struct ResultMenu {
    GameObject* root = nullptr;
    Text* levelName = nullptr;
    Text* kills = nullptr;
    Text* time = nullptr;
    Text* headShots = nullptr;
    Text* money = nullptr;
};

ResultMenu BuildResultMenu(const std::string& name, const std::string& titleKey, Color accent) {
    ResultMenu m;
    m.root = Scrim(name);
    GameObject* panel = kit::Panel("Panel", m.root, Rect{340, 90, 600, 570}, kPanel);
    kit::Panel("Accent", panel, Rect{340, 90, 600, 6}, accent);
    LocLabel("Title", panel, Rect{360, 108, 560, 56}, titleKey, 44.0f, TextAlign::Center, accent);
    m.levelName = kit::Label("LevelName", panel, Rect{360, 166, 560, 40}, "", 30.0f);
    GameObject* rows = kit::Group("Rows", panel, Rect{360, 220, 560, 200});
    m.kills = ResultRow(rows, 222, "Kills", "mission_kills");
    m.time = ResultRow(rows, 268, "Time", "mission_time_left");
    m.headShots = ResultRow(rows, 314, "HeadShots", "mission_headshots");
    m.money = ResultRow(rows, 360, "Money", "mission_money_gained");
    return m;
}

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

Hud BuildHud() {
    Hud h;
    GameObject* hud = kit::Group("HUD", nullptr);
    layout::Fill(hud);
    GameObject* vignette = BuildLowHealthVignette(hud);
    GameObject* killsBox = kit::Panel("KillsBox", hud, Rect{20, 16, 240, 84}, kPanel);
    LocLabel("Caption", killsBox, Rect{20, 20, 240, 26}, "mission_hud_kills", 22.0f, TextAlign::Center, kTextDim);
    h.kills = kit::Label("EnimiesText", killsBox, Rect{20, 48, 240, 46}, "0 / 0", 36.0f);
    GameObject* timeBox = kit::Panel("TimeBox", hud, Rect{540, 16, 200, 84}, kPanel);
    LocLabel("Caption", timeBox, Rect{540, 20, 200, 26}, "mission_hud_time", 22.0f, TextAlign::Center, kTextDim);
    h.time = kit::Label("TimeText", timeBox, Rect{540, 48, 200, 46}, "0:0", 36.0f);

    h.inventory = LocButton("InventoryButton", hud, Rect{1030, 16, 140, 64}, "mission_hud_inventory", kButton, 22.0f);
    h.pause = PlainButton("PauseButton", hud, Rect{1184, 16, 76, 64}, "II", kButton, 30.0f);
    layout::Pin(killsBox, layout::kTopLeft);
    layout::Pin(timeBox, layout::kTop);
    for (Button* b : {h.inventory, h.pause}) layout::Pin(b->gameObject(), layout::kTopRight);

    GameObject* cross = CreateObject("Crosshair", hud);
    cross->SetRect(628, 348, 24, 24);
    auto* crossImage = cross->AddComponent<Image>();
    crossImage->sprite = "crosshair";
    crossImage->color = Color{1, 1, 1, 0.9f};

    h.health = LocButton("HealthButton", hud, Rect{24, 530, 150, 72}, "mission_hud_health", kGood, 24.0f);
    h.healthCount = kit::Label("RemainingHealthPacks", hud, Rect{180, 546, 70, 40}, "0", 32.0f, TextAlign::Left);
    h.grenade = LocButton("GrenadeButton", hud, Rect{24, 618, 150, 72}, "mission_hud_grenade", kDanger, 24.0f);
    h.grenadeCount = kit::Label("RemainingGrenades", hud, Rect{180, 634, 70, 40}, "0", 32.0f, TextAlign::Left);

    h.switchLeft = PlainButton("SwitchLeftButton", hud, Rect{900, 620, 80, 70}, "<", kButton, 36.0f);
    h.switchRight = PlainButton("SwitchRightButton", hud, Rect{990, 620, 80, 70}, ">", kButton, 36.0f);
    h.fire = LocButton("FireButton", hud, Rect{1090, 500, 170, 170}, "mission_hud_fire", kDanger, 32.0f);
    // The thumbs' controls keep to the bottom corners.
    for (Button* b : {h.health, h.grenade}) layout::Pin(b->gameObject(), layout::kBottomLeft);
    for (Text* t : {h.healthCount, h.grenadeCount}) layout::Pin(t->gameObject(), layout::kBottomLeft);
    for (Button* b : {h.switchLeft, h.switchRight, h.fire}) layout::Pin(b->gameObject(), layout::kBottomRight);
    h.player = BuildPlayerHud(hud, vignette);
    return h;
}

// ---------------------------------------------------------------------------------------------------

void BuildMission(const std::string& levelName) {
    // The name under which this scene runs is the level the mission controller and the spawn read.
    LevelService::RecordCurrentLevel(levelName);

    const arena::Layout layout = arena::Generate(MissionTable::MissionNumber(levelName));
    arena::Build(layout);
    std::vector<GameObject*> playerSpawns = BuildPlayerSpawns(layout);
    std::vector<GameObject*> spawners = BuildSpawnerGroups(layout);

    // Six weapon pickups the equip manager uses at every apply; out of the way below the floor.
    GameObject* pickups = CreateObject("WeaponPickups");
    pickups->localPosition = Vec3{0, -20, 0};
    const std::array<int, 6> positions{5, 3, 2, 6, 7, 8};  // MP5, Pistol, Knife, AK48, M16, Sniper
    const std::array<const char*, 6> gunNames{"MP5", "Pistol", "Knife", "AK48", "M16", "Sniper"};
    std::vector<WeaponPickup*> pickupList;
    for (int i = 0; i < 6; ++i) {
        GameObject* p = CreateObject(std::string("Pickup ") + gunNames[i], pickups);
        auto* pick = p->AddComponent<WeaponPickup>();
        pick->weaponPosition = positions[static_cast<std::size_t>(i)];
        pick->removeOnUse = false;
        pickupList.push_back(pick);
    }

    Hud hud = BuildHud();

    // Pop-ups: each drifts up and hides itself again. They rise right of the crosshair, between the clock
    // and the weapons button, clear of the hit marker and the damage arrows.
    GameObject* killPopup = kit::Panel("EnemyKilled_PopUp", nullptr, Rect{800, 288, 220, 52}, Color{0.10f, 0.30f, 0.14f, 0.85f}, false);
    Text* killPopupText = kit::Label("Text", killPopup, Rect{800, 288, 220, 52}, "", 30.0f);
    killPopup->AddComponent<EnemyKilled_ScorePopup>()->popUPpanal = killPopup;
    GameObject* headPopup = kit::Panel("HeadShotPopUP", nullptr, Rect{800, 230, 220, 52}, Color{0.45f, 0.12f, 0.10f, 0.85f}, false);
    LocLabel("Text", headPopup, Rect{800, 230, 220, 52}, "mission_headshot", 30.0f, TextAlign::Center, kAccent);
    headPopup->AddComponent<EnemyKilled_ScorePopup>()->popUPpanal = headPopup;

    // Cheat indicator and its small button.
    GameObject* godOn = kit::Panel("GodmodeOn", nullptr, Rect{20, 108, 240, 32}, Color{0.45f, 0.32f, 0.05f, 0.85f}, false);
    LocLabel("Text", godOn, Rect{20, 108, 240, 32}, "mission_god_mode", 22.0f, TextAlign::Center, kAccent);
    layout::Pin(godOn, layout::kTopLeft);
    Button* cheatButton = kit::MakeButton("CheatGodmodeButton", nullptr, Rect{1252, 698, 24, 18}, "",
                                          Color{0.12f, 0.13f, 0.16f, 0.5f});
    layout::Pin(cheatButton->gameObject(), layout::kBottomRight);

    // The fades: the one that clears at the start and the one that darkens at the end.
    GameObject* fadeOutObj = CreateObject("FadeOutImage");
    fadeOutObj->SetAnchors(layout::Stretch());
    auto* fadeOut = fadeOutObj->AddComponent<Image>();
    fadeOut->color = Color{0, 0, 0, 1};
    GameObject* fadeInObj = CreateObject("FadeInImage");
    fadeInObj->SetAnchors(layout::Stretch());
    auto* fadeIn = fadeInObj->AddComponent<Image>();
    fadeIn->color = Color{0, 0, 0, 1};

    // Pause menu.
    GameObject* pauseMenu = Scrim("PauseMenu");
    GameObject* pausePanel = kit::Panel("Panel", pauseMenu, Rect{440, 110, 400, 500}, kPanel);
    LocLabel("Title", pausePanel, Rect{460, 126, 360, 56}, "mission_paused", 42.0f);
    Button* resume = LocButton("ResumeButton", pausePanel, Rect{480, 200, 320, 64}, "mission_resume", kGood);
    Button* settings = LocButton("SettingsButton", pausePanel, Rect{480, 278, 320, 64}, "mission_settings");
    Button* restart = LocButton("RestartButton", pausePanel, Rect{480, 356, 320, 64}, "mission_restart");
    Button* pauseLevels = LocButton("LevelMenuButton", pausePanel, Rect{480, 434, 320, 64}, "mission_level_menu");
    Button* pauseMain = LocButton("MainMenuButton", pausePanel, Rect{480, 512, 320, 64}, "mission_main_menu", kDanger);

    // Settings panel.
    GameObject* settingPanal = Scrim("SettingPanal");
    GameObject* settingsBox = kit::Panel("Panel", settingPanal, Rect{320, 70, 640, 580}, kPanel);
    LocLabel("Title", settingsBox, Rect{340, 84, 600, 52}, "mission_settings", 40.0f);
    BuildSettingsPanel(settingsBox, Rect{350, 150, 580, 400});
    Button* settingsBack = LocButton("SettingsBackButton", settingsBox, Rect{540, 570, 200, 60}, "mission_back", kDanger);

    // Inventory panel: the six guns with their equip signs.
    GameObject* inventory = Scrim("InventoryPanal");
    GameObject* invBox = kit::Panel("Panel", inventory, Rect{190, 80, 900, 560}, kPanel);
    LocLabel("Title", invBox, Rect{210, 94, 860, 52}, "mission_inventory", 40.0f);
    std::vector<GameObject*> signs;
    std::vector<Button*> equipButtons;
    const std::array<const char*, 6> gunSprites{"gun_mp5", "gun_pistol", "gun_knife", "gun_ak48", "gun_m16", "gun_sniper"};
    for (int i = 0; i < 6; ++i) {
        const float x = 230.0f + static_cast<float>(i % 2) * 420.0f;
        const float y = 170.0f + static_cast<float>(i / 2) * 120.0f;
        GameObject* row = kit::Panel(std::string("Gun ") + gunNames[i], invBox, Rect{x, y, 400, 100}, kPanelLight);
        GameObject* pic = CreateObject("Picture", row);
        pic->SetRect(x + 10, y + 10, 120, 80);
        auto* picImage = pic->AddComponent<Image>();
        picImage->sprite = gunSprites[static_cast<std::size_t>(i)];
        Button* equip = PlainButton(std::string("Equip ") + gunNames[i], row, Rect{x + 140, y + 18, 150, 64}, gunNames[i]);
        equipButtons.push_back(equip);
        GameObject* sign = kit::Panel(std::string("Equiped ") + gunNames[i], row, Rect{x + 300, y + 30, 90, 40}, kGood, false);
        LocLabel("Text", sign, Rect{x + 300, y + 30, 90, 40}, "mission_equipped", 20.0f);
        signs.push_back(sign);
    }
    Button* apply = LocButton("ApplyButton", invBox, Rect{420, 560, 200, 60}, "mission_apply", kGood);
    Button* cancel = LocButton("CancelButton", invBox, Rect{660, 560, 200, 60}, "mission_cancel", kDanger);

    // Won and lost menus.
    ResultMenu won = BuildResultMenu("WonMenu", "mission_won", kGood);
    GameObject* wonPanel = won.root->FindChild("Panel");
    Button* wonContinue = LocButton("ContinueButton", wonPanel, Rect{380, 440, 250, 60}, "mission_continue", kGood);
    Button* wonLevelMap = LocButton("LevelMapButton", wonPanel, Rect{380, 440, 250, 60}, "mission_level_map", kGood);
    wonLevelMap->gameObject()->SetActive(false);
    Button* wonRestart = LocButton("RestartButton", wonPanel, Rect{650, 440, 250, 60}, "mission_restart");
    Button* wonLevels = LocButton("LevelMenuButton", wonPanel, Rect{380, 520, 250, 60}, "mission_level_menu");
    Button* wonMain = LocButton("MainMenuButton", wonPanel, Rect{650, 520, 250, 60}, "mission_main_menu", kDanger);

    ResultMenu lost = BuildResultMenu("LoseMenu", "mission_lost", kDanger);
    GameObject* lostPanel = lost.root->FindChild("Panel");
    Button* lostRetry = LocButton("RetryButton", lostPanel, Rect{380, 440, 520, 60}, "mission_retry", kGood);
    Button* lostLevels = LocButton("LevelMenuButton", lostPanel, Rect{380, 520, 250, 60}, "mission_level_menu");
    Button* lostMain = LocButton("MainMenuButton", lostPanel, Rect{650, 520, 250, 60}, "mission_main_menu", kDanger);

    GameObject* outOfTime = kit::Panel("OutOfTime", nullptr, Rect{390, 18, 500, 60}, kDanger, false);
    layout::Pin(outOfTime, layout::kTop);
    LocLabel("Text", outOfTime, Rect{390, 18, 500, 60}, "mission_out_of_time", 34.0f);

    // ---- Components ----
    GameObject* manager = CreateObject("LevelManager");
    auto* lm = manager->AddComponent<LevelManager>();
    // The soldiers' uniforms of the mission's world; the effects seeded by the mission's number.
    auto* look = manager->AddComponent<BattleLook>();
    look->world = layout.world;
    look->seed = static_cast<std::uint32_t>(MissionTable::MissionNumber(levelName));
    lm->InventoryPanal = inventory;
    lm->fadeOutImage = fadeOut;
    lm->fadeInImage = fadeIn;
    lm->FadeInImage = fadeInObj;
    lm->OutOfTime = outOfTime;
    lm->EnimiesText = hud.kills;
    lm->TimeText = hud.time;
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
    lm->LoseMenu = lost.root;
    lm->WonMenu = won.root;
    lm->PauseMenu = pauseMenu;
    lm->SettingPanal = settingPanal;
    lm->EnemySpawner = spawners;
    lm->timeMultiplier = 2.0f;
    BuildLostReason(lostPanel, lm);
    BuildWonMenuStars(wonPanel, lm);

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
    Bind(wonLevelMap, HM_HANDLER(lm, LevelManager, menuButtonPressed));
    Bind(wonRestart, HM_HANDLER(lm, LevelManager, RestartButtonPressed));
    Bind(wonLevels, HM_HANDLER(lm, LevelManager, menuButtonPressed));
    Bind(wonMain, HM_HANDLER(lm, LevelManager, MainMenuButtonPressed));
    Bind(lostRetry, HM_HANDLER(lm, LevelManager, RetryButtonPressed));
    Bind(lostLevels, HM_HANDLER(lm, LevelManager, menuButtonPressed));
    Bind(lostMain, HM_HANDLER(lm, LevelManager, MainMenuButtonPressed));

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

    auto* last = manager->AddComponent<DetectLastLevel>();
    last->thingsToTurnOff = {wonContinue->gameObject()};
    last->thingsToTurnOn = {wonLevelMap->gameObject()};

    manager->AddComponent<LevelHelper>()->levelsToHelp = {10, 20, 30, 40, 50, 60, 70, 80, 90};

    auto* anims = manager->AddComponent<CamAndWeapAnims>();
    anims->camPosAnim = Vec3{0.0f, -0.02f, 0.0f};
    anims->camAngleAnim = Vec3{1.5f, 0.0f, 0.0f};
    anims->weapPosAnim = Vec3{0.0f, -0.04f, -0.05f};
    anims->weapAngleAnim = Vec3{-4.0f, 0.0f, 0.0f};

    auto* god = manager->AddComponent<Cheat_Godmode>();
    god->godmodeOn = godOn;
    god->isGameplay = true;
    Bind(cheatButton, HM_HANDLER(god, Cheat_Godmode, SwitchGodMode));

    GameObject* spawnObj = CreateObject("SpawnPoint");
    spawnObj->AddComponent<SpawnPoint>()->spawnLocations = playerSpawns;

    GameObject* equipObj = CreateObject("WeaponEquipManager");
    auto* wem = equipObj->AddComponent<WeaponEquipManager>();
    wem->weaponEquip_txt = signs;
    wem->weaponPickup_button = pickupList;
    for (int i = 0; i < 6; ++i)
        Bind(equipButtons[static_cast<std::size_t>(i)], HM_HANDLER(wem, WeaponEquipManager, EquipUniversalButton, i));
    Bind(apply, HM_HANDLER(wem, WeaponEquipManager, RefreshWeaponInventory));
    Bind(hud.grenade, HM_HANDLER(wem, WeaponEquipManager, ThrowGrenade));
    Bind(hud.switchLeft, HM_HANDLER(wem, WeaponEquipManager, SwitchWeapon, false));
    Bind(hud.switchRight, HM_HANDLER(wem, WeaponEquipManager, SwitchWeapon, true));

    auto* health = hud.health->gameObject()->AddComponent<HealthButton_Script>();
    health->HealthButton = hud.health;
    health->RemainingHealthPacks = hud.healthCount;
    Bind(hud.health, HM_HANDLER(health, HealthButton_Script, addhealth));

    hud.grenade->gameObject()->AddComponent<Gernade_Script>()->RemainingGrenades = hud.grenadeCount;

    auto* fire = hud.fire->gameObject()->AddComponent<MissionFireButton>();
    Bind(hud.fire, HM_HANDLER(fire, MissionFireButton, Fire));

    // Created after the spawn, so it starts after the player exists.
    CreateObject("MenuLayer")->AddComponent<MissionOverlay>()->layers = {pauseMenu, settingPanal, inventory,
                                                                           won.root, lost.root, outOfTime};
}

}  // namespace
}  // namespace missionscene

void BuildMissionScene(const std::string& levelName) { missionscene::BuildMission(levelName); }

void RegisterMissionScenes() {
    for (int n = 1; n <= MissionTable::kMissionCount; ++n) {
        for (const std::string& name : {"Mission " + std::to_string(n), "Mission" + std::to_string(n)}) {
            SceneManager::Register(name, [name] { BuildMissionScene(name); });
        }
    }
}

}  // namespace hm
