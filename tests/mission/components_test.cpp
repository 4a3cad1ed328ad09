// The small mission components: progress bar, health pack and grenade buttons, the cheat, the auto
// pause, the climb trigger, the score pop-up, the spawn, the spawner groups, the last-level switch and
// the level helper.
#include <limits>
#include <string>

#include "menus/DetectLastLevel.h"
#include "menus/LevelHelper.h"
#include "mission/AutoPause.h"
#include "mission/Cheat_Godmode.h"
#include "mission/EdgeClimbTriggerActivate.h"
#include "mission/EnemyKilled_ScorePopup.h"
#include "mission/Gernade_Script.h"
#include "mission/HealthButton_Script.h"
#include "mission/KitHooksInstall.h"
#include "mission/ProgressBar.h"
#include "mission/SpawnPoint.h"
#include "mission/SpawnerGroup.h"
#include "mission_fixture.h"
#include "platform/fpskit.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/timing.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"

namespace hm::missiontest {
namespace {

// A stand-in for the player template: the player, the camera rig tagged "MainCamera" and the weapon
// object with its inventory (ten weapons; the grenade, number 10, at position 9).
struct Rig {
    FPSPlayer* player = nullptr;
    PlayerWeapons* weapons = nullptr;
    WeaponBehavior* grenade = nullptr;
};

// Nests the camera under the player and the weapons under the camera, then links player and weapon
// object through CameraControl. The tests call it inside the scene builder, so the objects belong
// to the scene being entered.
Rig MakeRig(Vec3 at = {}) {
    Rig r;
    GameObject* playerObj = CreateObject("Player");
    playerObj->localPosition = at;
    r.player = playerObj->AddComponent<FPSPlayer>();
    GameObject* cam = CreateObject("Camera", playerObj);
    cam->setTag("MainCamera");
    GameObject* weaponObj = CreateObject("Weapons", cam);
    r.weapons = weaponObj->AddComponent<PlayerWeapons>();
    for (int i = 0; i < 10; ++i) {
        GameObject* w = CreateObject("Weapon " + std::to_string(i), weaponObj);
        auto* wb = w->AddComponent<WeaponBehavior>();
        // Positions 0 to 8 carry their own number, but position 9 carries number 10. Code that
        // used the weapon number as an index into weaponOrder would run past its ten entries.
        wb->weaponNumber = i == 9 ? 10 : i;
        r.weapons->weaponOrder.push_back(w);
        if (i == 9) r.grenade = wb;
    }
    auto* control = cam->AddComponent<CameraControl>();
    control->playerObj = playerObj;
    control->weaponObj = weaponObj;
    return r;
}

class ComponentsTest : public MissionEngine {};

// ---- ProgressBar ----

struct Bar {
    ProgressBar* bar = nullptr;
    Image* image = nullptr;
    Text* label = nullptr;
};

// The bar receives the objects for the fill and the label, not their components. The Bar struct
// keeps the Image and Text beside them, so the tests can read what was drawn.
Bar MakeBar() {
    Bar b;
    GameObject* o = CreateObject("Progress");
    GameObject* fill = CreateObject("Fill", o);
    b.image = fill->AddComponent<Image>();
    GameObject* text = CreateObject("Percent", o);
    b.label = text->AddComponent<Text>();
    b.bar = o->AddComponent<ProgressBar>();
    b.bar->loadingBar = fill;
    b.bar->textPercent = text;
    return b;
}

TEST_F(ComponentsTest, ProgressBarCases) {
    Bar b;
    // The builder runs during Enter and hands its pointers out through the captured reference, so
    // b may be read only after this call.
    Enter("Bars", [&b] { b = MakeBar(); });
    ProgressBar& p = *b.bar;
    p.isOn = false;  // the frames of Enter did nothing yet

    // Free mode without restart stops just above 100 and stays.
    p.isOn = true;
    p.speed = 50;
    p.currentPercent = 0;
    // At speed 50 the bar needs two seconds of steps to reach 100. The count leaves a few steps
    // over.
    for (int i = 0; i < 130; ++i) p.Advance(kStep);
    EXPECT_GT(p.currentPercent, 100.0f);
    EXPECT_EQ(b.label->text, "100%");
    const float stopped = p.currentPercent;
    p.Advance(kStep);
    EXPECT_EQ(p.currentPercent, stopped);

    // With restart it wraps to 0 in the frame it passes 100.
    p.restart = true;
    p.currentPercent = 99.5f;
    // 99.5 + 50 * 0.02 = 100.5, which is past 100. The step sets the value to 0 and does not carry
    // over the extra 0.5.
    p.Advance(0.02f);
    EXPECT_EQ(p.currentPercent, 0.0f);
    EXPECT_EQ(b.label->text, "0%");

    // Exactly 100 wraps even without restart.
    p.restart = false;
    p.currentPercent = 90.0f;
    // 90 + 50 * 0.2 is exactly 100. Landing on 100 and passing it are different cases: without
    // restart the first wraps and the second stops.
    p.Advance(0.2f);
    EXPECT_EQ(p.currentPercent, 0.0f);

    // 99.9 shows 99% and a fill of 0.999.
    p.isOn = false;
    p.currentPercent = 99.9f;
    // A bar that is off does not move, but Advance still redraws it. The label cuts off the
    // fraction while the fill keeps it.
    p.Advance(kStep);
    EXPECT_EQ(b.label->text, "99%");
    EXPECT_NEAR(b.image->fillAmount, 0.999f, 1e-5f);

    // Target mode stops just above the target; with the loop it wraps on reaching it.
    p.isOn = true;
    p.enableSpecified = true;
    p.specifiedValue = 40.0f;
    p.currentPercent = 39.0f;
    p.Advance(0.04f);  // 41
    // The value already lies above 40, so this step adds nothing. The overshoot to 41 stays
    // instead of being pulled back to the target.
    p.Advance(0.04f);
    EXPECT_NEAR(p.currentPercent, 41.0f, 1e-4f);
    p.enableLoop = true;
    p.currentPercent = 39.0f;
    // restart is still false here, so the return to 0 comes from enableLoop alone.
    p.Advance(0.02f);  // 40: reaches the target
    EXPECT_EQ(p.currentPercent, 0.0f);
}

TEST_F(ComponentsTest, ProgressBarAdvancesWithGameTimeOnly) {
    Bar b;
    Enter("Bars", [&b] { b = MakeBar(); });
    b.bar->isOn = true;
    b.bar->speed = 10;
    // Frames still run at time scale 0 but carry no game time, so the value must not move.
    Time::setTimeScale(0.0f);
    Frames(30);
    EXPECT_EQ(b.bar->currentPercent, 0.0f);
    Time::setTimeScale(1.0f);
    Seconds(1.0f);
    // One second at speed 10 gives 10. The tolerance of 0.3 equals 0.03 seconds of progress, room
    // for a frame more or less.
    EXPECT_NEAR(b.bar->currentPercent, 10.0f, 0.3f);
}

// ---- Health pack and grenades ----

TEST_F(ComponentsTest, HealthButtonEnableTableAndHeal) {
    Rig rig;
    HealthButton_Script* hb = nullptr;
    Button* button = nullptr;
    Text* count = nullptr;
    Enter("Health", [&] {
        rig = MakeRig();
        GameObject* o = CreateObject("HealthButton");
        button = o->AddComponent<Button>();
        count = CreateObject("Count")->AddComponent<Text>();
        hb = o->AddComponent<HealthButton_Script>();
        hb->HealthButton = button;
        hb->RemainingHealthPacks = count;
    });
    struct Case {
        int packs;
        float hp, max;
        bool enabled;
    };
    // The button needs a pack in stock and fewer than 100 hit points. 99.5 is just enough to
    // enable it. At 120 of 150 it stays off, so the limit is the fixed 100 and not the player's
    // maximum.
    for (const Case& c : {Case{0, 10, 100, false}, Case{1, 100, 100, false}, Case{1, 99.5f, 100, true},
                          Case{1, 120, 150, false}, Case{2, 30, 100, true}}) {
        Variables::totalHealthPacks = c.packs;
        rig.player->maximumHitPoints = c.max;
        rig.player->hitPoints = c.hp;
        // The button state and the count are refreshed once per frame, so the new values show only
        // after a frame has run.
        Frames(1);
        EXPECT_EQ(button->interactable, c.enabled) << c.packs << " " << c.hp;
        EXPECT_EQ(count->text, std::to_string(c.packs));
    }
    // Pressed at 30 of 100: full health, one pack fewer, saved at once.
    Variables::totalHealthPacks = 2;
    rig.player->maximumHitPoints = 100;
    rig.player->hitPoints = 30;
    Frames(1);
    ASSERT_TRUE(button->interactable);
    hb->addhealth();
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 100.0f);
    EXPECT_EQ(Variables::totalHealthPacks, 1);
    // The fallback -1 cannot be mistaken for the expected 1, so a pack count that was never stored
    // fails here.
    EXPECT_EQ(PlayerPrefs::GetInt("totalHealthPacks", -1), 1);
}

TEST_F(ComponentsTest, HealthPackOnADeadPlayerIsSpentWithoutHealing) {
    Rig rig;
    HealthButton_Script* hb = nullptr;
    // No label is assigned this time. The component has to run without one.
    Enter("Health", [&] {
        rig = MakeRig();
        GameObject* o = CreateObject("HealthButton");
        hb = o->AddComponent<HealthButton_Script>();
        hb->HealthButton = o->AddComponent<Button>();
    });
    Variables::totalHealthPacks = 3;
    // Above zero but below 1, which already counts as dead for healing.
    rig.player->hitPoints = 0.5f;
    Frames(1);
    hb->addhealth();
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 0.5f);
    // The pack is taken whether or not the healing had an effect: 3 becomes 2.
    EXPECT_EQ(Variables::totalHealthPacks, 2);
}

TEST_F(ComponentsTest, GrenadeTopUpAddsTheStockOneSecondIn) {
    Rig rig;
    Text* label = nullptr;
    // Set before the scene is entered, so the component finds a stock of 3 from its first frame.
    Variables::totalGernades = 3;
    Enter("Grenades", [&] {
        rig = MakeRig();
        rig.grenade->ammo = 2;
        GameObject* o = CreateObject("GrenadeButton");
        label = CreateObject("Count")->AddComponent<Text>();
        o->AddComponent<Gernade_Script>()->RemainingGrenades = label;
    });
    // The weapon still has its own 2 rounds, while the label already shows the stock of 3. The
    // label follows the stock, not the ammunition in the weapon.
    EXPECT_EQ(rig.grenade->ammo, 2);
    EXPECT_EQ(label->text, "3");
    Seconds(0.8f);
    EXPECT_EQ(rig.grenade->ammo, 2);
    // Together with the 0.8 seconds above this passes the one-second mark, and 2 + 3 = 5 rounds
    // are loaded.
    Seconds(0.3f);
    EXPECT_EQ(rig.grenade->ammo, 5);
    Seconds(2.0f);
    EXPECT_EQ(rig.grenade->ammo, 5);  // once per mission
    // Changing the stock later moves the label but does not load the weapon again.
    Variables::totalGernades = 2;
    Frames(1);
    EXPECT_EQ(label->text, "2");
}

TEST_F(ComponentsTest, StocksFromAHandEditedStoreHoldAtTheIntLimits) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    Rig rig;
    HealthButton_Script* hb = nullptr;
    PlayerPrefs::SetInt("totalGernades", kMax);
    PlayerPrefs::SetInt("totalHealthPacks", kMin);
    PlayerPrefs::SetInt("savedVariable", 1);
    // Takes the extreme values through the normal loading path, as they would arrive from a store
    // at program start.
    SavedVariables::Load();
    Enter("Stocks", [&] {
        rig = MakeRig();
        rig.grenade->ammo = 2;
        CreateObject("GrenadeButton")->AddComponent<Gernade_Script>();
        GameObject* o = CreateObject("HealthButton");
        hb = o->AddComponent<HealthButton_Script>();
        hb->HealthButton = o->AddComponent<Button>();
    });
    Seconds(1.1f);
    // 2 + 2147483647 does not fit into an int. The sum has to stop at the limit instead of
    // wrapping to a negative count.
    EXPECT_EQ(rig.grenade->ammo, kMax) << "the top-up adds the whole stock, held at the limit";
    hb->addhealth();  // the handler does not check the stock itself
    // Taking one from the smallest int would overflow in the other direction, so the count stays
    // where it is, in memory and in the store.
    EXPECT_EQ(Variables::totalHealthPacks, kMin);
    EXPECT_EQ(PlayerPrefs::GetInt("totalHealthPacks"), kMin);
}

// ---- Cheat, auto pause, trigger ----

TEST_F(ComponentsTest, GodmodeReachesThePlayerPointTwoSecondsIntoTheMissionOnly) {
    // The flag is static and outlives scenes and tests, so it is put into a known state first.
    Cheat_Godmode::godmode = false;
    Rig rig;
    Cheat_Godmode* god = nullptr;
    GameObject* indicator = nullptr;
    // Used for each of the three mission starts. It assigns rig, indicator and god anew every
    // time, so after each Enter they point to the objects of the current scene and not of the one
    // before.
    auto build = [&] {
        rig = MakeRig();
        indicator = CreateObject("GodmodeOn");
        god = CreateObject("Cheat")->AddComponent<Cheat_Godmode>();
        god->godmodeOn = indicator;
        god->isGameplay = true;
    };
    // Switched on in a menu scene with isGameplay false: only the indicator follows.
    Cheat_Godmode* menuCheat = nullptr;
    GameObject* menuIndicator = nullptr;
    // isGameplay keeps its default here. This scene has no player, so the switch can change just
    // the static flag and the indicator.
    Enter("Menu", [&] {
        menuIndicator = CreateObject("GodmodeOn");
        menuCheat = CreateObject("Cheat")->AddComponent<Cheat_Godmode>();
        menuCheat->godmodeOn = menuIndicator;
    });
    EXPECT_FALSE(menuIndicator->activeSelf());
    menuCheat->SwitchGodMode();
    EXPECT_TRUE(Cheat_Godmode::godmode);
    EXPECT_TRUE(menuIndicator->activeSelf());

    Enter("Mission 4", build);
    EXPECT_TRUE(indicator->activeSelf());
    // The indicator is right at once, but the player is not protected until the short delay has
    // passed.
    EXPECT_FALSE(rig.player->invulnerable);
    Seconds(0.25f);
    EXPECT_TRUE(rig.player->invulnerable);
    const float hp = rig.player->hitPoints;
    rig.player->ApplyDamage(40.0f);
    // Damage of 40 must leave the hit points as they were, which shows that the flag really blocks
    // damage and is not merely set.
    EXPECT_FLOAT_EQ(rig.player->hitPoints, hp);

    // Switched off during the mission: the indicator goes, the player stays invulnerable.
    god->SwitchGodMode();
    EXPECT_FALSE(indicator->activeSelf());
    Frames(30);
    EXPECT_TRUE(rig.player->invulnerable);
    // Two switches in a row come back to the same state and indicator.
    god->SwitchGodMode();
    god->SwitchGodMode();
    EXPECT_FALSE(Cheat_Godmode::godmode);
    EXPECT_FALSE(indicator->activeSelf());

    // The next mission start applies the new state; switching on there shows at once but protects
    // nobody until the start after.
    Enter("Mission 5", build);
    // Waits past the 0.2 second mark at which a protected player would have been made
    // invulnerable, so a false reading now is final for this mission.
    Seconds(0.25f);
    EXPECT_FALSE(rig.player->invulnerable);
    god->SwitchGodMode();
    EXPECT_TRUE(indicator->activeSelf());
    Frames(30);
    EXPECT_FALSE(rig.player->invulnerable);
    Enter("Mission 6", build);
    Seconds(0.25f);
    EXPECT_TRUE(rig.player->invulnerable);
}

TEST_F(ComponentsTest, AppPauseNoticePausesTheMissionAlsoOverTheWonMenu) {
    MiniMission m;
    Enter("Mission 7", [&m] {
        BuildMiniMission(&m);
        CreateObject("AutoPause")->AddComponent<AutoPause>()->levelManager = m.lm;
    });
    engine::Engine::Instance().SendApplicationPause(true);
    EXPECT_TRUE(m.lm->PauseMenu->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Coming back to the program does not resume the mission. The menu stays up and time stays
    // stopped until Resume is pressed.
    engine::Engine::Instance().SendApplicationPause(false);
    Frames(2);
    EXPECT_TRUE(m.lm->PauseMenu->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);

    m.lm->ResumeButtonPressed();
    Seconds(0.2f);
    // Sets the static counter to Mission 7's twelve directly, which wins the mission without any
    // enemy in the scene.
    LevelManager::EnimesToKill = 12;
    Seconds(1.2f);
    ASSERT_TRUE(m.lm->WonMenu->activeSelf());
    engine::Engine::Instance().SendApplicationPause(true);
    EXPECT_TRUE(m.lm->PauseMenu->activeSelf());
    // The pause menu opens on top and does not close the won menu, so both are active together.
    EXPECT_TRUE(m.lm->WonMenu->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(ComponentsTest, ClimbTriggerSwitchesItsColliderOnForAnyEntry) {
    Collider* step = nullptr;
    EdgeClimbTriggerActivate* zone = nullptr;
    Collider* other = nullptr;
    Enter("Climb", [&] {
        step = CreateObject("Ledge")->AddComponent<Collider>();
        // The ledge starts switched off, otherwise the check after the entry would prove nothing.
        step->setEnabled(false);
        GameObject* z = CreateObject("Zone");
        auto* trigger = z->AddComponent<Collider>();
        trigger->isTrigger = true;
        zone = z->AddComponent<EdgeClimbTriggerActivate>();
        zone->triggerToActivate = step;
        other = CreateObject("Thrown")->AddComponent<Collider>();
    });
    EXPECT_FALSE(step->enabled());
    // Calls the handler directly instead of moving bodies through the physics. The collider that
    // enters has no tag and is not a player, so the zone reacts to whatever touches it.
    zone->OnTriggerEnter(*other);
    EXPECT_TRUE(step->enabled());
    // A second entry must not switch the ledge off again: the handler sets the state and does not
    // toggle it.
    zone->OnTriggerEnter(*other);
    EXPECT_TRUE(step->enabled());
}

// ---- Score pop-up ----

TEST_F(ComponentsTest, ScorePopupDriftsUpAndHidesBackAtItsStartAfterItsTime) {
    GameObject* popup = nullptr;
    Enter("Popup", [&] {
        popup = CreateObject("EnemyKilled_PopUp");
        popup->localPosition = Vec3{0, 0, 0};
        popup->AddComponent<EnemyKilled_ScorePopup>()->popUPpanal = popup;
        // Hidden first, as in a mission, so that the time on screen starts when the pop-up is
        // shown and not when the scene is built.
        popup->SetActive(false);
    });
    popup->SetActive(true);
    Seconds(1.0f);
    EXPECT_TRUE(popup->activeSelf());
    // About 90 units in the first second. The tolerance of 6 covers a few frames of drift.
    EXPECT_NEAR(popup->position().y, 90.0f, 6.0f);
    // 5.2 seconds after being shown, the pop-up is hidden and back at height 0, so the next kill
    // does not start from where this one ended.
    Seconds(4.2f);
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_FLOAT_EQ(popup->position().y, 0.0f);
    // Shown again by the next kill, it hides again after its time.
    popup->SetActive(true);
    // Still visible after 2 seconds of the second showing and gone after 5.5, so the timer began
    // anew and did not continue from the first showing.
    Seconds(2.0f);
    EXPECT_TRUE(popup->activeSelf());
    Seconds(3.5f);
    EXPECT_FALSE(popup->activeSelf());
}

// ---- Spawn ----

class SpawnTest : public MissionEngine {
protected:
    // Registers a minimal player under the name the spawn asks for. Its tag is what Player()
    // searches for; without the template the spawn would have nothing to create.
    void SetUp() override {
        MissionEngine::SetUp();
        Resources::RegisterTemplate(ObjectTemplate{"FPS Main_Player", [](GameObject* parent) {
                                                       GameObject* p = CreateObject("FPS Main_Player", parent);
                                                       p->setTag("Player");
                                                       return p;
                                                   }});
    }
    // Enters a level with the given number of tagged points. Point i stands at (i, 0, 2i), so a
    // position tells which point was used. All points are turned by 90 degrees, which lets the
    // test see whether the player takes over the rotation.
    void EnterSpawn(const std::string& level, int tagged = 25) {
        Enter(level, [this, tagged] {
            // The test enters many levels in a row, and the pointers from the previous scene must
            // not stay in the list.
            points.clear();
            for (int i = 0; i < tagged; ++i) {
                GameObject* o = CreateObject("Spawn " + std::to_string(i));
                o->setTag("SpawnPoint");
                o->localPosition = Vec3{float(i), 0, float(i) * 2};
                o->localEulerAngles = Vec3{0, 90, 0};
                points.push_back(o);
            }
            // This object has the name SpawnPoint but not the tag, so it does not count as a place
            // to spawn.
            spawn = CreateObject("SpawnPoint")->AddComponent<SpawnPoint>();
            spawn->spawnLocations = points;
        });
    }
    GameObject* Player() const { return FindWithTag("Player"); }
    std::vector<GameObject*> points;
    SpawnPoint* spawn = nullptr;
};

TEST_F(SpawnTest, MissionPlayerStandsAtItsPointUnturned) {
    struct Case {
        const char* level;
        int index;
    };
    // The index is (mission - 1) modulo 25. Mission 7 gives 6, Mission 26 gives 25 modulo 25 = 0,
    // and Mission 100 gives 99 modulo 25 = 24. The name is accepted with and without the space.
    for (const Case& c : {Case{"Mission 7", 6}, Case{"Mission7", 6}, Case{"Mission 26", 0}, Case{"Mission1", 0},
                          Case{"Mission 50", 24}, Case{"Mission100", 24}}) {
        EnterSpawn(c.level);
        GameObject* p = Player();
        ASSERT_NE(p, nullptr) << c.level;
        EXPECT_EQ(spawn->spawnPositon, points[static_cast<std::size_t>(c.index)]) << c.level;
        EXPECT_EQ(p->position(), points[static_cast<std::size_t>(c.index)]->position()) << c.level;
        EXPECT_EQ(p->eulerAngles(), Vec3(0, 0, 0)) << c.level;
        // Each entry builds a new player, so exactly one shows that none was carried over from the
        // level before.
        EXPECT_EQ(FindGameObjectsWithTag("Player").size(), 1u);
        EXPECT_EQ(spawn->spawnLocationsUnlimited.size(), 25u);
    }
}

TEST_F(SpawnTest, OtherNamesUseARandomTaggedPoint) {
    // Numbers outside 1 to 100, a leading zero, a small first letter, a trailing space and a
    // different name are all not taken as missions.
    for (const char* level : {"Mission 0", "Mission 101", "Mission 07", "mission 7", "Mission 7 ", "Level1"}) {
        EnterSpawn(level);
        ASSERT_NE(spawn->spawnPositon, nullptr) << level;
        EXPECT_EQ(spawn->spawnPositon->tag(), "SpawnPoint");
        // Compares with whichever point was picked, so the test does not depend on the random
        // choice.
        EXPECT_EQ(Player()->position(), spawn->spawnPositon->position());
    }
}

TEST_F(SpawnTest, MissingPiecesAreLoggedInsteadOfCrashing) {
    EnterSpawn("Level2", 0);
    EXPECT_NE(Player(), nullptr);  // at the origin
    EXPECT_EQ(Player()->position(), Vec3(0, 0, 0));
}

// ---- Spawner groups ----

class SpawnerTest : public MissionEngine {
protected:
    // The enemy template carries the tag and the CharacterDamage component that Alive() looks for.
    // It has no movement, so an enemy stays where it was brought in.
    void SetUp() override {
        MissionEngine::SetUp();
        Resources::RegisterTemplate(ObjectTemplate{"Enemy Soldier", [](GameObject* parent) {
                                                       GameObject* e = CreateObject("Enemy Soldier", parent);
                                                       e->setTag("Enemy");
                                                       e->AddComponent<CharacterDamage>();
                                                       return e;
                                                   }});
    }
    // Builds a group of eight spots, 6 units apart, and leaves it inactive. The tests switch it on
    // themselves, so they decide when the arrivals start.
    void EnterGroup(int target) {
        Enter("Spawners", [this, target] {
            GameObject* g = CreateObject("EnemySpawner 6");
            group = g->AddComponent<SpawnerGroup>();
            group->killTarget = target;
            group->maxAlive = 5;
            for (int i = 0; i < 8; ++i) {
                GameObject* s = CreateObject("Spot " + std::to_string(i), g);
                s->localPosition = Vec3{float(i) * 6, 0, 30};
                group->spawnSpots.push_back(s);
            }
            g->SetActive(false);
        });
    }
    // A killed enemy may still be found by its tag for a while, so the dead and the destroyed are
    // filtered out. The result is a new list, which the caller can walk while it kills.
    std::vector<CharacterDamage*> Alive() const {
        std::vector<CharacterDamage*> out;
        for (GameObject* e : FindGameObjectsWithTag("Enemy"))
            if (auto* h = e->GetComponent<CharacterDamage>(); h && !h->dead() && !e->destroyed()) out.push_back(h);
        return out;
    }
    SpawnerGroup* group = nullptr;
};

TEST_F(SpawnerTest, HiddenGroupBringsNobodyAndAnActiveOneKeepsAFewAliveUntilTheTargetCanBeMet) {
    EnterGroup(12);
    Seconds(3.0f);
    EXPECT_TRUE(Alive().empty());
    group->gameObject()->SetActive(true);
    Frames(2);
    // Three are there almost at once, and the rest up to the limit of five follow over time.
    EXPECT_EQ(static_cast<int>(Alive().size()), 3);
    Seconds(10.0f);
    EXPECT_EQ(static_cast<int>(Alive().size()), 5);  // never more than maxAlive at once

    // Kill them as they come: the group keeps bringing enemies until twelve can be killed, and never more
    // than the target plus its extra ones.
    int kills = 0;
    // The limit on rounds ends the test even if the group never stops bringing enemies.
    for (int round = 0; round < 100; ++round) {
        // Both conditions are needed. An empty field alone may just mean that the next arrivals
        // are still due.
        if (Alive().empty() && group->SpawnedCount() >= group->TotalCap()) break;
        for (CharacterDamage* h : Alive()) {
            h->ApplyDamage(1000, Vec3{0, 0, 1}, Vec3{}, nullptr, true, false);
            ++kills;
        }
        // Gives the group time to fill the places that the kills made free.
        Seconds(2.0f);
    }
    EXPECT_GE(kills, 12);
    EXPECT_LE(group->SpawnedCount(), 12 + group->extraEnemies);
    // Every enemy that was brought in was killed once and none was counted twice, so the loop
    // ended with an empty field and not by running out of rounds.
    EXPECT_EQ(kills, group->SpawnedCount());
}

TEST_F(SpawnerTest, ArrivalsSpreadOverTheSpots) {
    EnterGroup(20);
    group->gameObject()->SetActive(true);
    Seconds(5.0f);
    std::vector<Vec3> at;
    for (GameObject* e : FindGameObjectsWithTag("Enemy")) at.push_back(e->position());
    // Comparing pairs says little with one or two enemies, so several must have arrived first.
    ASSERT_GE(at.size(), 4u);
    for (std::size_t i = 0; i < at.size(); ++i)
        for (std::size_t j = i + 1; j < at.size(); ++j) EXPECT_GT(Distance(at[i], at[j]), 1.0f);
}

// ---- Last level and level helper ----

TEST_F(ComponentsTest, LastLevelSwitchRunsOnMission100Only) {
    struct Case {
        const char* level;
        bool last;
    };
    // Only the exact name with the space counts here, unlike in the spawn, which also accepts
    // Mission100.
    for (const Case& c : {Case{"Mission 100", true}, Case{"Mission100", false}, Case{"Mission 99", false}}) {
        GameObject* off = nullptr;
        GameObject* on = nullptr;
        Enter(c.level, [&] {
            off = CreateObject("ContinueButton");
            on = CreateObject("LevelMapButton");
            // Starts hidden, so that it can be seen to appear on the last level.
            on->SetActive(false);
            auto* d = CreateObject("Detect")->AddComponent<DetectLastLevel>();
            d->thingsToTurnOff = {off};
            d->thingsToTurnOn = {on};
        });
        EXPECT_EQ(off->activeSelf(), !c.last) << c.level;
        EXPECT_EQ(on->activeSelf(), c.last) << c.level;
    }
    // The log collects over all three entries, so a single line means that the switch ran for one
    // of them.
    EXPECT_EQ(LogCount(LogLevel::Info, "Last Level Stuff"), 1);
}

TEST_F(ComponentsTest, LevelHelperTopsUpListedMissionsInBothForms) {
    struct Case {
        const char* level;
        int packsBefore, grenadesBefore, packsAfter, grenadesAfter;
    };
    int helped = 0;
    // Stocks are raised to 5 health packs and 4 grenades but never lowered: 4 and 3 become 5 and
    // 4, while 9 packs stay 9 and only the grenades go from 0 to 4. Mission 07 is not recognised
    // as 7, and Mission 8 is not in the list.
    for (const Case& c : {Case{"Mission 7", 4, 3, 5, 4}, Case{"Mission7", 9, 0, 9, 4}, Case{"Mission 07", 1, 1, 1, 1},
                          Case{"Mission 8", 2, 2, 2, 2}}) {
        Variables::totalHealthPacks = c.packsBefore;
        Variables::totalGernades = c.grenadesBefore;
        Enter(c.level, [] { CreateObject("Helper")->AddComponent<LevelHelper>()->levelsToHelp = {3, 7}; });
        EXPECT_EQ(Variables::totalHealthPacks, c.packsAfter) << c.level;
        EXPECT_EQ(Variables::totalGernades, c.grenadesAfter) << c.level;
        // Counts the cases in which something should change. It comes to two, and the number of
        // logged help lines is compared with it at the end.
        if (c.packsAfter != c.packsBefore || c.grenadesAfter != c.grenadesBefore) {
            ++helped;
            EXPECT_EQ(PlayerPrefs::GetInt("totalGernades", -1), c.grenadesAfter);
        }
        // This line is logged once for each level entered, whether or not the level gets help.
        EXPECT_EQ(LogCount(LogLevel::Info, std::string("Current Level ") + c.level), 1);
    }
    EXPECT_EQ(LogCount(LogLevel::Info, "Level helped"), helped);
}

}  // namespace
}  // namespace hm::missiontest
