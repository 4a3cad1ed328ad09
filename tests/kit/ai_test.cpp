// The soldier AI: walks to the player around cover, keeps apart from the others, faces the player and
// attacks within range and sight; idles while the game is frozen or the player is dead.
#include <cmath>
#include <vector>

#include "kit_fixture.h"

namespace hm::kittest {
namespace {

class AITest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Arena();
    }
    // Horizontal distance from a point to a box's footprint.
    static float FootprintDistance(Vec3 p, GameObject* box) {
        auto* c = box->GetComponent<Collider>();
        Vec3 mn = c->BoundsMin(), mx = c->BoundsMax();
        float dx = std::max({mn.x - p.x, 0.0f, p.x - mx.x});
        float dz = std::max({mn.z - p.z, 0.0f, p.z - mx.z});
        return std::sqrt(dx * dx + dz * dz);
    }
};

TEST_F(AITest, WalksAroundCoverUntilItSeesThePlayer) {
    SpawnPlayer(Vec3{0, 0, 0});
    Player()->invulnerable = true;
    GameObject* wall = Box(Vec3{0, 1.5f, 8}, Vec3{8, 3, 1});
    GameObject* enemy = SpawnEnemy(Vec3{0.5f, 0, 14});
    auto* ai = enemy->GetComponent<AI>();
    Frames(1);
    ASSERT_FALSE(Physics::LineOfSight(enemy->position() + Vec3{0, 1.55f, 0}, Vec3{0, 1.5f, 0}, enemy, player_));
    bool seen = false;
    float closestToWall = 1e9f;
    for (int i = 0; i < 60 * 20 && !seen; ++i) {
        Frames(1);
        closestToWall = std::min(closestToWall, FootprintDistance(enemy->position(), wall));
        seen = Physics::LineOfSight(enemy->position() + Vec3{0, 1.55f, 0}, Vec3{0, 1.5f, 1.5f}, enemy, player_);
    }
    EXPECT_TRUE(seen);
    EXPECT_GE(closestToWall, ai->radius - 0.01f);  // never inside the cover
    // It then closes in and stops at its distance, facing the player.
    Seconds(6.0f);
    Vec3 e = enemy->position();
    float d = std::sqrt(e.x * e.x + e.z * e.z);
    EXPECT_LE(d, ai->stopDistance + 0.3f);
    float yaw = enemy->eulerAngles().y;
    Vec3 fwd{std::sin(yaw * 3.14159265f / 180), 0, std::cos(yaw * 3.14159265f / 180)};
    EXPECT_GT(-(fwd.x * e.x + fwd.z * e.z) / d, 0.99f);
}

// Far from the player (out of its gun's reach), a soldier goes round a wall it cannot see past and walks
// straight on over a low wall it sees the player over, or with nothing in the way; a high wall put up in
// front of it after it saw the player over a low one sends it round too.
TEST_F(AITest, FarOffItGoesRoundOnlyTheCoverItCannotSeePast) {
    struct Case {
        const char* name;
        bool lowWall;
        float highWallAfter;  // seconds of walking before the high wall goes up; negative: none
        bool goesRound;
    };
    const Case cases[] = {{"nothing in the way", false, -1.0f, false},
                          {"a low wall", true, -1.0f, false},
                          {"a high wall", false, 0.0f, true},
                          {"a high wall put up on the way", true, 0.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arena();
        SpawnPlayer(Vec3{0, 0, 0});
        Player()->invulnerable = true;
        GameObject* enemy = SpawnEnemy(Vec3{0.5f, 0, 30});
        auto* ai = enemy->GetComponent<AI>();
        if (c.lowWall) Box(Vec3{0, 0.6f, 20}, Vec3{8, 1.2f, 1});
        if (c.highWallAfter >= 0.0f) {
            Seconds(c.highWallAfter);
            Box(Vec3{0, 1.5f, 24}, Vec3{8, 3, 1});
        }
        const Vec3 from = enemy->position();
        Frames(1);
        const float firstStep = enemy->position().x - from.x;
        Seconds(1.2f);
        const Vec3 to = enemy->position();
        ASSERT_GT(std::hypot(to.x, to.z), ai->attackRange) << "still out of reach";
        EXPECT_LT(to.z, from.z - 2.0f) << "walking on";
        if (c.goesRound) {
            EXPECT_GT(firstStep, 0.02f) << "from its first step";
            EXPECT_GT(to.x - from.x, 1.2f) << "towards the wall's nearer end";
        } else {
            EXPECT_NEAR(to.x, from.x * to.z / from.z, 0.05f) << "straight at the player";
        }
    }
}

TEST_F(AITest, AttacksInRangeWithSightAtItsInterval) {
    SpawnPlayer(Vec3{0, 0, 0});
    GameObject* enemy = SpawnEnemy(Vec3{0, 0, 6});
    auto* ai = enemy->GetComponent<AI>();
    ai->accuracy = 1.0f;
    ai->attackInterval = 0.5f;
    ai->attackDamage = 5.0f;
    Frames(1);
    Seconds(2.05f);
    float lost = 100.0f - Player()->hitPoints;
    EXPECT_GE(lost, 15.0f);  // three or four attacks in two seconds
    EXPECT_LE(lost, 25.0f);
    EXPECT_EQ(static_cast<int>(lost) % 5, 0);
}

TEST_F(AITest, NoAttackThroughCover) {
    SpawnPlayer(Vec3{0, 0, 0});
    Box(Vec3{0, 1.5f, 3}, Vec3{40, 3, 1});
    GameObject* enemy = SpawnEnemy(Vec3{0, 0, 6});
    auto* ai = enemy->GetComponent<AI>();
    ai->accuracy = 1.0f;
    ai->walkSpeed = 0.0f;  // holds its place behind the wall
    Seconds(3.0f);
    EXPECT_FLOAT_EQ(Player()->hitPoints, 100.0f);
}

TEST_F(AITest, IdlesWhileFrozenOrWhenThePlayerIsDead) {
    SpawnPlayer(Vec3{0, 0, 0});
    GameObject* enemy = SpawnEnemy(Vec3{0, 0, 20});
    enemy->GetComponent<AI>()->accuracy = 1.0f;
    Frames(1);
    Vec3 start = enemy->position();
    Time::setTimeScale(0.0f);
    Frames(60);
    EXPECT_EQ(enemy->position(), start);
    Time::setTimeScale(1.0f);
    Frames(30);
    EXPECT_LT(enemy->position().z, start.z);
    Player()->ApplyDamage(1000);
    Vec3 held = enemy->position();
    Seconds(1.0f);
    EXPECT_EQ(enemy->position(), held);
}

// A walker with no health of its own walks to the player; from the frame a spent health is given to it,
// it stands where it is.
TEST_F(AITest, AWalkerGivenASpentHealthStandsWhereItIs) {
    SpawnPlayer(Vec3{0, 0, 0});
    GameObject* walker = CreateObject("Walker");
    walker->localPosition = Vec3{0, 0, 20};
    walker->AddComponent<AI>();
    Seconds(0.5f);
    const Vec3 walked = walker->position();
    EXPECT_LT(walked.z, 19.5f);
    walker->AddComponent<CharacterDamage>()->hitPoints = 0.0f;
    Frames(1);
    EXPECT_EQ(walker->position(), walked);
    Seconds(0.5f);
    EXPECT_EQ(walker->position(), walked);
}

TEST_F(AITest, EnemiesKeepApart) {
    SpawnPlayer(Vec3{0, 0, 0});
    Player()->invulnerable = true;
    std::vector<GameObject*> group;
    for (int i = 0; i < 6; ++i) group.push_back(SpawnEnemy(Vec3{0.1f * i, 0, 25.0f + 0.05f * i}));
    Seconds(8.0f);
    float closest = 1e9f;
    for (std::size_t i = 0; i < group.size(); ++i)
        for (std::size_t j = i + 1; j < group.size(); ++j) {
            Vec3 a = group[i]->position(), b = group[j]->position();
            closest = std::min(closest, std::hypot(a.x - b.x, a.z - b.z));
        }
    EXPECT_GE(closest, 0.79f);  // bodies never overlap
    for (GameObject* e : group) EXPECT_LT(e->position().z, 15.0f);  // and all came closer
}

}  // namespace
}  // namespace hm::kittest
