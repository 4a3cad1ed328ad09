// The authored mission scene: its wiring, its arena and the equip manager inside it.
#include <set>
#include <string>

#include "armory/WeaponEquipManager.h"
#include "menus/BackButton.h"
#include "menus/Setting_script.h"
#include "mission/LevelManager.h"
#include "mission/SpawnPoint.h"
#include "mission/SpawnerGroup.h"
#include "mission_fixture.h"
#include "platform/fpskit.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "scenes/Game.h"

namespace hm::missiontest {
namespace {

// Enters missions through the game's own scene builders and inspects the live objects inside the
// test process. SetUp registers the scenes, Play loads one by name and steps three frames, and the
// lookup helpers then scan the engine's whole object list. Because of that order, nothing can be
// looked up before Play, and pointers are fetched again after each Play. The checks cover
// references between components, which would otherwise show up only as dead buttons or panels, and
// the geometry around the spawn points.
template <class T>
T* FindComponent() {
    // The first object that holds a T wins, so this suits components that a mission carries once.
    // A scene without one gives nullptr.
    for (GameObject* o : engine::Engine::Instance().AllObjects())
        if (auto* c = o->GetComponent<T>()) return c;
    return nullptr;
}

// Gathers the listener names of the buttons into a set, so a handler bound to several buttons
// counts once. It tells that a handler is bound somewhere, not to which button.
std::set<std::string> AllHandlers() {
    std::set<std::string> out;
    for (GameObject* o : engine::Engine::Instance().AllObjects())
        if (auto* b = o->GetComponent<Button>())
            for (const auto& l : b->onClick.listeners()) out.insert(l.name);
    return out;
}

class MissionSceneTest : public MissionEngine {
protected:
    void SetUp() override {
        MissionEngine::SetUp();
        RegisterGame();
    }
    void Play(const std::string& level) {
        // The same choice as Enter in the fixture, but without registering a builder, because
        // RegisterGame has already done so. A name that the active configuration does not hold
        // goes straight to the scene manager.
        if (LevelService::ActiveConfiguration().Find(level)) {
            LevelService::LoadLevel(level);
        } else {
            SceneManager::LoadScene(level);
        }
        Frames(3);
    }
};

TEST_F(MissionSceneTest, EveryMissionNameInBothFormsIsAScene) {
    for (int n = 1; n <= 100; ++n) {
        EXPECT_TRUE(SceneManager::IsRegistered("Mission " + std::to_string(n))) << n;
        EXPECT_TRUE(SceneManager::IsRegistered("Mission" + std::to_string(n))) << n;
    }
    // (Other tests of this program register "Mission 0" and "Mission 101" scenes of their own.)
    EXPECT_FALSE(SceneManager::IsRegistered("Mission 150"));
    EXPECT_FALSE(SceneManager::IsRegistered("Mission150"));
}

TEST_F(MissionSceneTest, EveryButtonOfTheMissionIsBound) {
    Play("Mission 7");
    // Arguments are part of the handler name, so SwitchWeapon(true) and SwitchWeapon(false) are
    // two entries and each direction needs its own button.
    const std::set<std::string> handlers = AllHandlers();
    for (const char* h : {"LevelManager.PauseButtonClicked", "LevelManager.ResumeButtonPressed",
                          "LevelManager.SettingButtonPressed", "LevelManager.SettingBackButtonPressed",
                          "LevelManager.InventoryButtonPressed", "LevelManager.CanalButtonPressed",
                          "LevelManager.RestartButtonPressed", "LevelManager.RetryButtonPressed",
                          "LevelManager.ContinueButtonPressed", "LevelManager.menuButtonPressed",
                          "LevelManager.MainMenuButtonPressed", "WeaponEquipManager.RefreshWeaponInventory",
                          "WeaponEquipManager.ThrowGrenade", "WeaponEquipManager.SwitchWeapon(true)",
                          "WeaponEquipManager.SwitchWeapon(false)", "HealthButton_Script.addhealth",
                          "MissionFireButton.Fire", "Cheat_Godmode.SwitchGodMode"}) {
        EXPECT_TRUE(handlers.count(h)) << h;
    }
    // One button for each of the six equip signs, indices 0 to 5.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(handlers.count("WeaponEquipManager.EquipUniversalButton(" + std::to_string(i) + ")")) << i;
}

TEST_F(MissionSceneTest, ControllerAndBackKeyAreFullyWired) {
    Play("Mission 7");
    auto* lm = FindComponent<LevelManager>();
    ASSERT_NE(lm, nullptr);
    // The fields have different pointer types; converting them to void* lets one loop check them
    // all. EXPECT keeps the loop going after the first null.
    for (void* p : std::initializer_list<void*>{
             lm->InventoryPanal, lm->fadeOutImage, lm->fadeInImage, lm->FadeInImage, lm->OutOfTime, lm->EnimiesText,
             lm->TimeText, lm->EnimiesKilledLoseMenuText, lm->TimeLoseMenuText, lm->HeadShotLoseMenuText,
             lm->LevelNameLoseMenuText, lm->MoneyGainedTextLoseMenu, lm->EnimiesKilledWonMenuText, lm->TimeWonMenuText,
             lm->HeadShotWonMenuText, lm->LevelNameWonMenuText, lm->MoneyGainedTextWonMenu, lm->EnemyKilled_PopUpText,
             lm->EnemyKilled_PopUp, lm->HeadShotPopUP, lm->LoseMenu, lm->WonMenu, lm->PauseMenu, lm->SettingPanal})
        EXPECT_NE(p, nullptr);
    // One spawner for each group index from 0 to 14 that the mission table can give.
    ASSERT_EQ(lm->EnemySpawner.size(), 15u);
    // The multiplier scales the table's seconds: Mission 7 has 220 there and starts its countdown
    // at 440.
    EXPECT_FLOAT_EQ(lm->timeMultiplier, 2.0f);

    auto* back = FindComponent<BackButton>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->sceneEnum, SceneEnum::Gameplay);
    const auto& g = back->fieldsForGameplay;
    // The back key must watch the very objects the controller opens and closes. With a different
    // object here it would judge a panel that never changes.
    EXPECT_EQ(g.pausePanel, lm->PauseMenu);
    EXPECT_EQ(g.settingsPanel, lm->SettingPanal);
    EXPECT_EQ(g.inventoryPanel, lm->InventoryPanal);
    EXPECT_EQ(g.winPanel, lm->WonMenu);
    EXPECT_EQ(g.losePanel, lm->LoseMenu);
    // Asserted before the handler names are read, since the lines below dereference these buttons.
    for (Button* b : {g.pauseButton, g.resumeButton, g.settingsBackButton, g.inventoryBackButton, g.loseToMenuButton,
                      g.winToMenuButton})
        ASSERT_NE(b, nullptr);
    EXPECT_EQ(g.pauseButton->HandlerNames().front(), "LevelManager.PauseButtonClicked");
    EXPECT_EQ(g.resumeButton->HandlerNames().front(), "LevelManager.ResumeButtonPressed");
    EXPECT_EQ(g.settingsBackButton->HandlerNames().front(), "LevelManager.SettingBackButtonPressed");
    EXPECT_EQ(g.inventoryBackButton->HandlerNames().front(), "LevelManager.CanalButtonPressed");
    EXPECT_EQ(g.loseToMenuButton->HandlerNames().front(), "LevelManager.MainMenuButtonPressed");
    EXPECT_EQ(g.winToMenuButton->HandlerNames().front(), "LevelManager.MainMenuButtonPressed");
}

TEST_F(MissionSceneTest, SettingsSlidersAdmitTheFirstRunValues) {
    Play("Mission 7");
    auto* settings = FindComponent<Setting_script>();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->SensitivitySliderValue, nullptr);
    ASSERT_NE(settings->SmoothnessSliderValue, nullptr);
    // The range has to enclose the first-run value, here 3.0 for sensitivity and 0.3 for
    // smoothness below; a slider that left it out could not show it unchanged.
    EXPECT_LE(settings->SensitivitySliderValue->minValue, 3.0f);
    EXPECT_GE(settings->SensitivitySliderValue->maxValue, 3.0f);
    EXPECT_LE(settings->SmoothnessSliderValue->minValue, 0.3f);
    EXPECT_GE(settings->SmoothnessSliderValue->maxValue, 0.3f);
}

TEST_F(MissionSceneTest, OnlyTheMissionsSpawnerGroupComesAlive) {
    // Mission 7 in either name form uses group 6, and Mission 15 uses group 14, the last one.
    for (const char* level : {"Mission 7", "Mission 15", "Mission7"}) {
        Play(level);
        auto* lm = FindComponent<LevelManager>();
        int active = 0, which = -1;
        // The loop does not stop at the first active group, so a second one would raise the count
        // and fail.
        for (std::size_t g = 0; g < lm->EnemySpawner.size(); ++g) {
            if (lm->EnemySpawner[g]->activeSelf()) {
                ++active;
                which = static_cast<int>(g);
            }
            auto* group = lm->EnemySpawner[g]->GetComponent<SpawnerGroup>();
            ASSERT_NE(group, nullptr);
            // Holds for inactive groups too, since another mission may switch them on.
            EXPECT_GE(group->spawnSpots.size(), 8u);
        }
        EXPECT_EQ(active, 1) << level;
        EXPECT_EQ(which, std::string(level) == "Mission 15" ? 14 : 6) << level;
    }
}

TEST_F(MissionSceneTest, SpawnPointsAndEnemySpotsStandClearOfCover) {
    Play("Mission 7");
    auto* spawn = FindComponent<SpawnPoint>();
    ASSERT_NE(spawn, nullptr);
    // Missions pick their point by number modulo 25, so a shorter list would leave some indices
    // without a point.
    ASSERT_EQ(spawn->spawnLocations.size(), 25u);
    EXPECT_EQ(FindGameObjectsWithTag("SpawnPoint").size(), 25u);
    std::vector<Vec3> spots;
    for (GameObject* p : spawn->spawnLocations) spots.push_back(p->position());
    // Takes the spots of all groups, not just the active one, so a single loaded mission covers
    // every group of its arena.
    for (GameObject* g : FindComponent<LevelManager>()->EnemySpawner)
        for (GameObject* s : g->GetComponent<SpawnerGroup>()->spawnSpots) spots.push_back(s->position());
    // The probe finds cover where there is some.
    bool found = false;
    const Vec3 crate = FindByPath("World/Crate 1")->position();
    // A control for the loop below: without it, an overlap query that returned nothing at all
    // would make every spot look clear.
    for (Collider* c : Physics::OverlapSphere(Vec3{crate.x, 0.7f, crate.z}, 0.55f)) found |= c->gameObject()->name() == "Crate 1";
    ASSERT_TRUE(found);
    for (const Vec3& at : spots) {
        // A standing player (radius 0.5, 1.8 high) fits there: nothing solid overlaps the body.
        for (float h : {0.7f, 1.3f}) {
            // Spheres of radius 0.55 centred 0.7 and 1.3 above the spot reach from 0.15 to 1.85,
            // which covers the body while staying off a floor at the spot's own height.
            for (Collider* c : Physics::OverlapSphere(at + Vec3{0, h, 0}, 0.55f)) {
                GameObject* o = c->gameObject();
                // Only direct children of World and names starting with ClimbLedge count as
                // scenery; rfind with position 0 is a prefix test. Other colliders near a spot are
                // ignored.
                const bool scenery = (o->parent() && o->parent()->name() == "World") || o->name().rfind("ClimbLedge", 0) == 0;
                EXPECT_FALSE(scenery) << o->name() << " at " << at.x << "," << at.z;
            }
        }
    }
}

TEST_F(MissionSceneTest, EquipManagerInTheMissionChecksAndTogglesSigns) {
    Play("Mission 7");
    Seconds(0.3f);
    auto* wem = FindComponent<WeaponEquipManager>();
    ASSERT_NE(wem, nullptr);
    ASSERT_EQ(wem->weaponEquip_txt.size(), 6u);
    ASSERT_EQ(wem->weaponPickup_button.size(), 6u);
    WeaponsEnum nearest = WeaponsEnum::MP5;
    // Only the MP5 sign is shown on an empty store.
    EXPECT_FALSE(wem->CheckAnyWeaponEquiped(WeaponsEnum::MP5, nearest));
    // With no other sign shown the call returns false and sets nearest to Knife; starting it at
    // MP5 makes that change visible.
    EXPECT_EQ(nearest, WeaponsEnum::Knife);
    EXPECT_EQ(wem->CountWeaponEquiped(), 1);
    wem->EquipUniversalButton(0);  // the last sign stays
    EXPECT_EQ(wem->CountWeaponEquiped(), 1);
    // Button 5 is the Sniper. With two signs shown, the MP5 sign is no longer the last one, so the
    // next press of button 0 can take it off.
    wem->EquipUniversalButton(5);
    EXPECT_TRUE(wem->CheckAnyWeaponEquiped(WeaponsEnum::MP5, nearest));
    EXPECT_EQ(nearest, WeaponsEnum::Sniper);
    wem->EquipUniversalButton(0);
    EXPECT_EQ(wem->CountWeaponEquiped(), 1);
    EXPECT_FALSE(wem->weaponEquip_txt[0]->activeSelf());
}

}  // namespace
}  // namespace hm::missiontest
