// The game's lines inside the kit: kill rewards and counts, head hits, grenades, the player's death and
// the camera look settings.
#include <limits>
#include <string>

#include "mission/KitHooksInstall.h"
#include "mission/LevelManager.h"
#include "mission_fixture.h"
#include "platform/fpskit.h"
#include "platform/prefs.h"
#include "platform/timing.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"

namespace hm::missiontest {
namespace {

// Plain pointers to components that live on scene objects. They own nothing, and they must be
// filled again whenever another scene is entered.
struct Enemy {
    CharacterDamage* health = nullptr;
    LocationDamage* head = nullptr;
    LocationDamage* body = nullptr;
};

// Head and body share one CharacterDamage, so damage to either part drains the same 100 hit
// points. The head's factor of 2 lets a hit of 80 kill (80 x 2 = 160), while the body keeps its
// default and needs the full 100.
Enemy MakeEnemy(const std::string& name, Vec3 at) {
    Enemy e;
    GameObject* root = CreateObject(name);
    root->localPosition = at;
    e.health = root->AddComponent<CharacterDamage>();
    e.health->hitPoints = 100.0f;
    GameObject* head = CreateObject("Head", root);
    e.head = head->AddComponent<LocationDamage>();
    e.head->characterDamage = e.health;
    e.head->damageFactor = 2.0f;
    e.head->headShot = AudioClip{"headshot"};
    GameObject* body = CreateObject("Body", root);
    e.body = body->AddComponent<LocationDamage>();
    e.body->characterDamage = e.health;
    return e;
}

class HooksTest : public MissionEngine {
protected:
    // Hooks go in after the base set-up and before a test enters a scene, so kills in the tests
    // below already run through them.
    void SetUp() override {
        MissionEngine::SetUp();
        InstallGameKitHooks();
    }
    // The builder takes count by value, because it runs inside Enter and must not depend on a dead
    // local. It clears the list first so that pointers from an earlier scene are not kept. Enemies
    // stand 3 apart on x, so enemy 2 is at x = 6.
    void EnterWithEnemies(int count) {
        Enter("Mission 7", [this, count] {
            BuildMiniMission(&m);
            enemies.clear();
            for (int i = 0; i < count; ++i) enemies.push_back(MakeEnemy("Enemy " + std::to_string(i), Vec3{float(i) * 3, 0, 10}));
        });
    }
    // The defaults describe an ordinary hit by the player. Pass byPlayer as false for someone
    // else's hit, and explosion as true for a blast.
    static void Shoot(LocationDamage* part, float damage, bool byPlayer = true, bool explosion = false) {
        part->ApplyDamage(damage, Vec3{0, 0, 1}, Vec3{0, 1.6f, 0}, nullptr, byPlayer, explosion);
    }
    MiniMission m;
    std::vector<Enemy> enemies;
};

TEST_F(HooksTest, EachKillPaysThirtyToSeventyIntoBothMoneyFieldsAndSavesAtOnce) {
    Variables::playerMoney = 1000;
    Variables::playerMoneyGained = 0;
    // The save is needed: each enemy start reloads the variables from the store, which would
    // otherwise replace the 1000 set above.
    SavedVariables::SaveVariables();
    EnterWithEnemies(10);
    int total = 0;
    for (int i = 0; i < 10; ++i) {
        const int before = Variables::playerMoney;
        // 500 on the body exceeds the 100 hit points, so each pass through the loop is exactly one
        // kill.
        Shoot(enemies[static_cast<std::size_t>(i)].body, 500.0f);
        const int reward = Variables::playerMoney - before;
        EXPECT_GE(reward, 30);
        EXPECT_LE(reward, 70);
        // This field holds the latest reward alone, not a running sum.
        EXPECT_EQ(LevelManager::moneyGainedText, reward);
        // Stored at once, before any frame runs.
        EXPECT_EQ(PlayerPrefs::GetInt("playerMoney"), Variables::playerMoney);
        EXPECT_EQ(PlayerPrefs::GetInt("playerMoneyGained"), Variables::playerMoneyGained);
        total += reward;
    }
    EXPECT_EQ(LevelManager::EnimesToKill, 10);
    EXPECT_EQ(Variables::playerMoney, 1000 + total);
    EXPECT_EQ(Variables::playerMoneyGained, total);
    // Ten rewards of 30 to 70 add up to between 300 and 700.
    EXPECT_GE(total, 300);
    EXPECT_LE(total, 700);
    EXPECT_TRUE(m.lm->EnemyKilled_PopUp->activeSelf());
    EXPECT_EQ(LevelManager::HeadShots, 0);
}

TEST_F(HooksTest, ADeadEnemyIsNeverCountedOrPaidTwice) {
    EnterWithEnemies(1);
    Shoot(enemies[0].body, 100.0f);  // exactly to 0 kills
    // Read after the first kill, so its reward is already included and any further payment would
    // show.
    const int money = Variables::playerMoney;
    Shoot(enemies[0].body, 100.0f);
    // Repeated as someone else's hit, because such kills pay too and must also be refused on a
    // dead enemy.
    Shoot(enemies[0].body, 100.0f, false);
    EXPECT_EQ(LevelManager::EnimesToKill, 1);
    EXPECT_EQ(Variables::playerMoney, money);
}

TEST_F(HooksTest, AHeadHitCountsOncePerHeadAndNeverForAnExplosion) {
    // One enemy per case, since a dead one can no longer show whether a hit counts.
    EnterWithEnemies(4);
    // A killing hit on the head: one kill and one head shot; a second hit on that head adds nothing.
    Shoot(enemies[0].head, 80.0f);
    EXPECT_EQ(LevelManager::EnimesToKill, 1);
    EXPECT_EQ(LevelManager::HeadShots, 1);
    EXPECT_TRUE(m.lm->HeadShotPopUP->activeSelf());
    Shoot(enemies[0].head, 80.0f);
    EXPECT_EQ(LevelManager::HeadShots, 1);
    // A killing explosion on the head: a kill, no head shot.
    Shoot(enemies[1].head, 500.0f, true, true);
    EXPECT_EQ(LevelManager::EnimesToKill, 2);
    EXPECT_EQ(LevelManager::HeadShots, 1);
    // A killing hit on the body: a kill, no head shot.
    Shoot(enemies[2].body, 500.0f);
    EXPECT_EQ(LevelManager::EnimesToKill, 3);
    EXPECT_EQ(LevelManager::HeadShots, 1);
    // A non-killing head hit counts nothing; a kill made by someone else pays but is no head shot.
    Shoot(enemies[3].head, 10.0f);
    // 10 x 2 = 20 of 100 hit points, so this enemy lives on for the next case.
    EXPECT_EQ(LevelManager::HeadShots, 1);
    const int money = Variables::playerMoney;
    Shoot(enemies[3].head, 500.0f, false);
    EXPECT_EQ(LevelManager::EnimesToKill, 4);
    EXPECT_EQ(LevelManager::HeadShots, 1);
    EXPECT_GT(Variables::playerMoney, money);
}

// The store wins over memory at enemy start. A test that needs its own values must save them
// before entering or set them afterwards.
TEST_F(HooksTest, EveryEnemyThatComesToLifeReloadsTheVariables) {
    Variables::playerMoney = 250;
    SavedVariables::SaveVariables();
    Variables::playerMoney = 999;  // not saved: the next enemy start replaces it
    EnterWithEnemies(1);
    EXPECT_EQ(Variables::playerMoney, 250);
}

TEST_F(HooksTest, AGrenadeThrownLowersTheStockByOneAndAMagazineShotDoesNot) {
    EnterWithEnemies(0);
    // Set after entering, so no load during scene start can replace it.
    Variables::totalGernades = 3;
    GameObject* o = CreateObject("Grenade");
    auto* grenade = o->AddComponent<WeaponBehavior>();
    grenade->doReload = false;
    // ASSERT stops the test here if the hook is unset, before it is called. The hook is called
    // directly, so no weapon has to fire.
    ASSERT_TRUE(KitHooks::onSingleShotWithoutMagazine);
    KitHooks::onSingleShotWithoutMagazine(*grenade);
    EXPECT_EQ(Variables::totalGernades, 2);
    KitHooks::onSingleShotWithoutMagazine(*grenade);
    KitHooks::onSingleShotWithoutMagazine(*grenade);
    KitHooks::onSingleShotWithoutMagazine(*grenade);
    // Four throws from a stock of 3 give 3 - 4 = -1.
    EXPECT_EQ(Variables::totalGernades, -1);  // no lower bound here
}

TEST_F(HooksTest, NumbersFromAHandEditedStoreHoldAtTheIntLimitsUnderKillsAndThrows) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    PlayerPrefs::SetInt("playerMoney", kMax);
    // The smallest reward is 30, more than the 20 left below the limit, so any draw would overflow
    // a plain sum.
    PlayerPrefs::SetInt("playerMoneyGained", kMax - 20);
    PlayerPrefs::SetInt("totalGernades", kMin);
    // The game's own save leaves this key at 1, so the hand-made store looks like a saved one.
    PlayerPrefs::SetInt("savedVariable", 1);
    EnterWithEnemies(2);
    ASSERT_EQ(Variables::playerMoney, kMax) << "every enemy start loads the store";
    // Set after entering, because mission set-up puts both counters back to 0.
    LevelManager::EnimesToKill = kMax;
    LevelManager::HeadShots = kMax;

    // One killing head hit drives both money fields and both counters at once.
    Shoot(enemies[0].head, 500.0f);
    EXPECT_GE(LevelManager::moneyGainedText, 30) << "the reward itself is drawn as always";
    EXPECT_LE(LevelManager::moneyGainedText, 70);
    EXPECT_EQ(Variables::playerMoney, kMax);
    EXPECT_EQ(Variables::playerMoneyGained, kMax);
    EXPECT_EQ(PlayerPrefs::GetInt("playerMoney"), kMax);
    EXPECT_EQ(PlayerPrefs::GetInt("playerMoneyGained"), kMax);
    EXPECT_EQ(LevelManager::EnimesToKill, kMax);
    EXPECT_EQ(LevelManager::HeadShots, kMax);

    GameObject* o = CreateObject("Grenade");
    auto* grenade = o->AddComponent<WeaponBehavior>();
    grenade->doReload = false;
    KitHooks::onSingleShotWithoutMagazine(*grenade);
    // One less than the lowest int would wrap, so the stock stays where it is.
    EXPECT_EQ(Variables::totalGernades, kMin);

    // Away from the limits the sums are the plain ones.
    Variables::playerMoney = -100;
    // -100 plus 30 to 70 stays below zero, which shows that a negative balance is not raised to 0.
    Shoot(enemies[1].body, 500.0f);
    EXPECT_EQ(Variables::playerMoney, -100 + LevelManager::moneyGainedText);
}

TEST_F(HooksTest, ThePlayersDeathFadeShowsTheLostMenuWithoutTheNoticeAndFreezes) {
    EnterWithEnemies(0);
    ASSERT_TRUE(KitHooks::onPlayerFadeOutEnd);
    // No frame runs before the checks: the menu, the flag and the freeze all come from the call
    // itself.
    KitHooks::onPlayerFadeOutEnd();
    EXPECT_TRUE(m.lm->LoseMenu->activeSelf());
    // The notice belongs to running out of time, so it tells the two ways of losing apart.
    EXPECT_FALSE(m.lm->OutOfTime->activeSelf());
    EXPECT_TRUE(LevelManager::paused);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // A second end inverts the flag back and leaves time as it is.
    KitHooks::onPlayerFadeOutEnd();
    EXPECT_FALSE(LevelManager::paused);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(HooksTest, HooksOutsideAMissionTouchNoPanelOfAFormerScene) {
    EnterWithEnemies(0);
    // This scene has no mission controller. The pointers in m belong to the scene just left and
    // must not be read from here on.
    Enter("Plain", [this] { enemies = {MakeEnemy("Stray", Vec3{0, 0, 5})}; });
    EXPECT_EQ(LevelManager::LoseMenu1.get(), nullptr);
    Shoot(enemies[0].head, 500.0f);
    // Nothing is checked about a panel: the call only has to return with no lost menu to show.
    KitHooks::onPlayerFadeOutEnd();
    EXPECT_EQ(LevelManager::EnimesToKill, 1);
    EXPECT_EQ(LevelManager::HeadShots, 1);
}

TEST_F(HooksTest, CameraLookReadsTheStoredSettingsWithZeroDefaults) {
    SmoothMouseLook* look = nullptr;
    // The builder hands the component out through a local captured by reference, which works
    // because look outlives the call to Enter.
    Enter("LookScene", [&look] { look = CreateObject("Cam")->AddComponent<SmoothMouseLook>(); });
    EXPECT_EQ(look->sensitivity, 0.0f);
    EXPECT_EQ(look->smoothSpeed, 0.0f);
    PlayerPrefs::SetFloat("SensitivityValue", 3.0f);
    PlayerPrefs::SetFloat("SmoothnessValue", 0.3f);
    // One frame is enough for stored changes to reach the camera, with no reload of the scene.
    Frames(1);
    EXPECT_FLOAT_EQ(look->sensitivity, 3.0f);
    EXPECT_FLOAT_EQ(look->smoothSpeed, 0.3f);
}

}  // namespace
}  // namespace hm::missiontest
