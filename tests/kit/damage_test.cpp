// Enemy health and hit locations: the order of the damage routine, the game's hooks and the head-hit test.
#include <string>
#include <vector>

#include "kit_fixture.h"

namespace hm::kittest {
namespace {

// Enemies take hits through a body part or straight on their health, and the trace this leaves is
// checked. The game's hooks and a death listener append short strings to `events`, so a test can
// compare both the order of the steps and how often they ran. SetUp runs the base fixture first,
// since that clears the hooks, then loads the arena and spawns the enemy that the helpers hit. The
// hooks are global and fire for whichever enemy is hit, so the loops that spawn further enemies
// clear `events` for each case.
class DamageTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        KitHooks::onEnemyKilled = [this](CharacterDamage& cd) {
            events.push_back("killed hp=" + std::to_string(static_cast<int>(cd.hitPoints)));
            // At the kill, the enemy is still in the scene.
            killedWhileAlive = !cd.gameObject()->destroyed();
        };
        KitHooks::onDeadBodyReplaced = [this](CharacterDamage& cd) {
            events.push_back("replaced");
            bodiesAtReplace = CountNamed("Enemy Dead Body");
            enemyGoneAtReplace = cd.gameObject()->destroyed();
        };
        KitHooks::onHeadHit = [this](LocationDamage&) { events.push_back("head"); };
        Arena();
        enemy = SpawnEnemy(Vec3{0, 0, 5});
        health = enemy->GetComponent<CharacterDamage>();
        body = enemy->GetComponent<LocationDamage>();
        // The head is a child object with a LocationDamage of its own, while the body's sits on
        // the root; both lead to the same `health`.
        head = enemy->FindChild("Head")->GetComponent<LocationDamage>();
        health->onDeath.AddListener("test", [this] { events.push_back("death"); });
        attacker = CreateObject("Attacker");
    }

    int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
    int Kills() const {
        // A kill's entry carries the hit points, so it is found by its beginning: rfind from
        // position 0 matches only at the start of the string.
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [](const std::string& e) { return e.rfind("killed", 0) == 0; }));
    }
    void HitBody(float dmg, bool isPlayer = true, bool explosion = false) {
        body->ApplyDamage(dmg, Vec3{0, 0, 1}, Vec3{0, 1.6f, 0}, attacker, isPlayer, explosion);
    }
    void HitHead(float dmg, bool isPlayer = true, bool explosion = false, Vec3 from = {0, 1.6f, 0}) {
        head->ApplyDamage(dmg, Vec3{0, 0, 1}, from, attacker, isPlayer, explosion);
    }

    std::vector<std::string> events;
    // The start values are the failing ones: a hook that doesn't run leaves false, true and -1,
    // and the checks on them fail.
    bool killedWhileAlive = false;
    bool enemyGoneAtReplace = true;
    int bodiesAtReplace = -1;
    GameObject* enemy = nullptr;
    GameObject* attacker = nullptr;
    CharacterDamage* health = nullptr;
    LocationDamage* body = nullptr;
    LocationDamage* head = nullptr;
};

TEST_F(DamageTest, HitPointsFallToExactlyZeroAndTheKillRunsInOrder) {
    struct Case {
        float start, damage, after;
        int kills;
    };
    // Damage equal to or above the hit points ends at 0 and kills, 100 - 250 included; 100 - 99.5
    // leaves 0.5, which is still alive.
    const Case cases[] = {{100, 100, 0, 1}, {100, 250, 0, 1}, {100, 99.5f, 0.5f, 0}, {30, 30, 0, 1}, {30, 10, 20, 0}};
    for (const Case& c : cases) {
        events.clear();
        GameObject* e = SpawnEnemy(Vec3{3, 0, 3});
        auto* cd = e->GetComponent<CharacterDamage>();
        cd->hitPoints = c.start;
        cd->onDeath.AddListener("test", [this] { events.push_back("death"); });
        cd->ApplyDamage(c.damage, Vec3{0, 0, 1}, Vec3{}, attacker, true, false);
        EXPECT_FLOAT_EQ(cd->hitPoints, c.after) << c.start << " - " << c.damage;
        EXPECT_EQ(Kills(), c.kills) << c.start << " - " << c.damage;
        if (c.kills) {
            // The onDeath listeners run first, then the kill hook with the hit points already at
            // 0, then the replacement hook.
            EXPECT_EQ(events, (std::vector<std::string>{"death", "killed hp=0", "replaced"}));
            EXPECT_TRUE(killedWhileAlive);
        }
        Frames(1);
    }
}

TEST_F(DamageTest, DeadBodyIsInPlaceBeforeTheEnemyGoes) {
    Vec3 where = enemy->position();
    HitBody(100);
    EXPECT_EQ(bodiesAtReplace, 1);
    EXPECT_FALSE(enemyGoneAtReplace);
    EXPECT_TRUE(enemy->destroyed());
    Frames(2);
    ASSERT_EQ(CountNamed("Enemy Soldier"), 0);
    GameObject* corpse = nullptr;
    for (GameObject* o : engine::Engine::Instance().AllObjects())
        if (o->name() == "Enemy Dead Body") corpse = o;
    ASSERT_NE(corpse, nullptr);
    EXPECT_LT(Distance(corpse->position(), where), 1.0f);  // pushed a little by the hit, no further
}

TEST_F(DamageTest, DeadEnemyIsNeverCountedTwice) {
    HitBody(100);
    // No frame runs in between, so the destroyed enemy can still be hit, here through the body and
    // below straight on its health.
    HitBody(100);
    health->ApplyDamage(50, Vec3{}, Vec3{}, attacker, false, true);
    health->ApplyDamage(50, Vec3{}, Vec3{}, attacker, true, false);
    EXPECT_EQ(Kills(), 1);
    EXPECT_EQ(Count("death"), 1);
    EXPECT_EQ(Count("replaced"), 1);
    EXPECT_FLOAT_EQ(health->hitPoints, 0.0f);
}

TEST_F(DamageTest, NoReplacementConfiguredDestroysWithoutTheHook) {
    // Without a template the kill still counts and the enemy still goes; just the body and its
    // hook fall away.
    health->deadReplacement = nullptr;
    HitBody(100);
    EXPECT_EQ(Kills(), 1);
    EXPECT_EQ(Count("replaced"), 0);
    EXPECT_TRUE(enemy->destroyed());
    Frames(1);
    EXPECT_EQ(CountNamed("Enemy Dead Body"), 0);
}

TEST_F(DamageTest, MoreThanOneBodyRagdollsInPlace) {
    // With more than one physics body the enemy itself stays as the ragdoll. The 30 frames check
    // that it isn't removed a little later instead.
    health->physicsBodies = 3;
    HitBody(100);
    EXPECT_EQ(Kills(), 1);
    EXPECT_EQ(Count("replaced"), 0);
    EXPECT_TRUE(health->ragdollActive);
    Frames(30);
    EXPECT_FALSE(enemy->destroyed());
    EXPECT_EQ(CountNamed("Enemy Dead Body"), 0);
    EXPECT_FALSE(enemy->GetComponent<AI>()->enabled());
}

TEST_F(DamageTest, HeadHitTable) {
    struct Case {
        const char* what;
        bool onHead, isPlayer, explosion;
        float damage;
        int kills, heads;
        float hpAfter;
    };
    // A head hit by the player is weighted by 2.5, so 20 takes 50 and leaves 50. The weight holds
    // for the player's explosion too (40 kills), yet that doesn't count as a head hit. From
    // someone else 40 stays 40 and leaves 60.
    const Case cases[] = {
        {"player's killing head hit", true, true, false, 40, 1, 1, 0},     // 40 x 2.5 = 100
        {"player's head hit that does not kill", true, true, false, 20, 0, 0, 50},
        {"player's killing body hit", false, true, false, 100, 1, 0, 0},
        {"killing explosion on the head", true, true, true, 40, 1, 0, 0},
        {"someone else's killing head hit", true, false, false, 100, 1, 0, 0},
        {"someone else's head hit is not weighted", true, false, false, 40, 0, 0, 60},
    };
    for (const Case& c : cases) {
        events.clear();
        GameObject* e = SpawnEnemy(Vec3{-3, 0, 4});
        auto* cd = e->GetComponent<CharacterDamage>();
        LocationDamage* part = c.onHead ? e->FindChild("Head")->GetComponent<LocationDamage>() : e->GetComponent<LocationDamage>();
        part->ApplyDamage(c.damage, Vec3{0, 0, 1}, Vec3{0, 1.6f, 0}, attacker, c.isPlayer, c.explosion);
        EXPECT_EQ(Kills(), c.kills) << c.what;
        EXPECT_EQ(Count("head"), c.heads) << c.what;
        EXPECT_FLOAT_EQ(cd->hitPoints, c.hpAfter) << c.what;
        EXPECT_EQ(part->headHit, c.heads == 1) << c.what;
        Frames(1);
    }
}

TEST_F(DamageTest, HeadHitPlaysTheHeadShotSoundBeforeTheHook) {
    std::uint64_t before = Audio::playedCount();
    bool soundFirst = false;
    // This replaces SetUp's hook. The flag and the last sound are read while the hook runs, which
    // shows that both were set before it.
    KitHooks::onHeadHit = [&](LocationDamage& ld) {
        soundFirst = ld.headHit && !Audio::recent().empty() && Audio::recent().back().clip == "headshot";
    };
    HitHead(40);
    EXPECT_TRUE(soundFirst);
    EXPECT_GT(Audio::playedCount(), before);
}

TEST_F(DamageTest, HeadCountsOncePerHead) {
    health->physicsBodies = 2;  // the body stays (ragdoll), so the head still takes hits
    HitHead(40);
    // The first hit took 40 x 2.5 = 100 and set the head's flag; with the flag set, later hits no
    // longer call the hook.
    HitHead(40);
    HitHead(40);
    EXPECT_EQ(Count("head"), 1);
    EXPECT_EQ(Kills(), 1);
}

TEST_F(DamageTest, LaterPlayerHitOnAnUnflaggedHeadOfADeadEnemyCounts) {
    health->physicsBodies = 2;
    HitBody(100);  // dead by a body hit: no head hit
    // A head hit needs an enemy that is dead after the hit, not a hit that did the killing, so one
    // can still be scored here.
    ASSERT_TRUE(health->dead());
    EXPECT_EQ(Count("head"), 0);
    HitHead(5, /*isPlayer=*/false);  // not the player's: never a head hit
    EXPECT_EQ(Count("head"), 0);
    HitHead(5, true, /*explosion=*/true);  // an explosion: never a head hit
    EXPECT_EQ(Count("head"), 0);
    HitHead(5);  // the player's: the enemy is dead after the hit, the flag is false
    EXPECT_EQ(Count("head"), 1);
    EXPECT_EQ(Kills(), 1);
}

TEST_F(DamageTest, AttackerTooFarAwayScoresNoHeadHit) {
    // The enemy stands at z 5, so the attacker is about 10005 away. The weighted damage still
    // kills; the distance bars just the head hit.
    HitHead(40, true, false, Vec3{0, 1.6f, 10010.0f});
    EXPECT_EQ(Kills(), 1);
    EXPECT_EQ(Count("head"), 0);
}

TEST_F(DamageTest, UnlinkedBodyPartLogsAndIgnoresTheHit) {
    head->characterDamage = nullptr;
    HitHead(100);
    EXPECT_TRUE(Logged("LocationDamage: no CharacterDamage linked on " + head->gameObject()->Path()));
    EXPECT_FLOAT_EQ(health->hitPoints, 100.0f);
    EXPECT_TRUE(events.empty());
}

TEST_F(DamageTest, EveryEnemyThatComesToLifeCallsTheStartHook) {
    Frames(2);  // the fixture's enemy has started
    int starts = 0;
    // Set after those frames, so that the fixture's enemy isn't counted along with the two new
    // ones.
    KitHooks::onEnemyStart = [&](CharacterDamage&) { ++starts; };
    SpawnEnemy(Vec3{5, 0, 5});
    SpawnEnemy(Vec3{-5, 0, 5});
    EXPECT_EQ(starts, 0);  // starts run at the next frame
    Frames(2);
    EXPECT_EQ(starts, 2);
}

TEST_F(DamageTest, HitRecordsTheAttack) {
    HitBody(10);
    EXPECT_FLOAT_EQ(health->hitPoints, 90.0f);
    EXPECT_EQ(health->lastAttackDirection, (Vec3{0, 0, 1}));
    EXPECT_EQ(health->lastAttackerPosition, (Vec3{0, 1.6f, 0}));
    EXPECT_GE(health->lastHitTime, 0.0);
    EXPECT_TRUE(enemy->GetComponent<AI>()->alerted);
}

}  // namespace
}  // namespace hm::kittest
