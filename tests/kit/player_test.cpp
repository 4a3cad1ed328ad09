// The player controller (heal, damage, death and its fade), movement and the camera look.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace hm::kittest {
namespace {

class PlayerTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Arena();
    }
    LevelLoadFade* Fade() const { return Player()->levelLoadFade; }
};

TEST_F(PlayerTest, HealCases) {
    struct Case {
        float hp, max, amount, after;
    };
    const Case cases[] = {
        {30, 100, 100, 100},      // capped at the maximum
        {99.5f, 100, 100, 100},
        {50, 100, 20, 70},
        {150, 200, 100, 200},     // a maximum above 100
        {0.5f, 100, 100, 0.5f},   // fewer than 1 hit point: dead, not healed
        {0, 100, 100, 0},
        {1, 100, 100, 100},       // exactly 1 is alive
    };
    SpawnPlayer();
    for (const Case& c : cases) {
        Player()->hitPoints = c.hp;
        Player()->maximumHitPoints = c.max;
        Player()->HealPlayer(c.amount, false);
        EXPECT_FLOAT_EQ(Player()->hitPoints, c.after) << c.hp << " + " << c.amount << " (max " << c.max << ")";
    }
}

TEST_F(PlayerTest, DamageRespectsInvulnerabilityAndStopsAtZero) {
    SpawnPlayer();
    FPSPlayer* p = Player();
    p->invulnerable = true;
    p->ApplyDamage(40);
    EXPECT_FLOAT_EQ(p->hitPoints, 100.0f);
    p->invulnerable = false;
    p->ApplyDamage(40);
    EXPECT_FLOAT_EQ(p->hitPoints, 60.0f);
    EXPECT_FLOAT_EQ(p->sinceLastHit, 0.0f);
    p->ApplyDamage(-50);  // no healing through damage
    p->ApplyDamage(std::nanf(""));
    EXPECT_FLOAT_EQ(p->hitPoints, 60.0f);
    EXPECT_FALSE(p->dead());
    p->ApplyDamage(500);
    EXPECT_FLOAT_EQ(p->hitPoints, 0.0f);
    EXPECT_TRUE(p->dead());
}

TEST_F(PlayerTest, DeathFadesToBlackThenTheGameEndsItThenTheFadeHides) {
    int ends = 0;
    float opacityAtEnd = -1;
    KitHooks::onPlayerFadeOutEnd = [&] {
        ++ends;
        opacityAtEnd = Fade()->opacity;
    };
    SpawnPlayer();
    Frames(1);
    GameObject* fadeObj = Fade()->gameObject();
    EXPECT_FALSE(fadeObj->activeSelf());  // hidden until used
    EXPECT_EQ(fadeObj->rect.w, 1280.0f);
    EXPECT_EQ(fadeObj->rect.h, 720.0f);
    double t0 = Time::time();
    Player()->ApplyDamage(100);
    EXPECT_TRUE(fadeObj->activeSelf());
    auto runTo = [&](double t) {
        while (Time::time() - t0 < t) Frames(1);
    };
    runTo(0.6);
    EXPECT_NEAR(Fade()->opacity, 0.5f, 0.05f);
    auto* img = fadeObj->GetComponent<Image>();
    EXPECT_FLOAT_EQ(img->color.r, 0.0f);
    EXPECT_NEAR(img->color.a, Fade()->opacity, 1e-5f);
    EXPECT_EQ(ends, 0);
    runTo(1.25);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(opacityAtEnd, 1.0f);
    runTo(2.1);
    EXPECT_TRUE(fadeObj->activeSelf());
    runTo(2.35);
    EXPECT_FALSE(fadeObj->activeSelf());
    EXPECT_EQ(ends, 1);
}

TEST_F(PlayerTest, FrozenAtTheFadesEndTheBlackStaysUp) {
    KitHooks::onPlayerFadeOutEnd = [] { Time::setTimeScale(0.0f); };
    SpawnPlayer();
    Player()->ApplyDamage(100);
    Seconds(1.4f);
    Frames(300);
    EXPECT_TRUE(Fade()->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(Fade()->opacity, 1.0f);
}

TEST_F(PlayerTest, GameTypePreferenceIsReadAtCreation) {
    PlayerPrefs::SetInt("Game Type", 2);
    SpawnPlayer();
    EXPECT_EQ(Player()->gameType, 2);
}

TEST_F(PlayerTest, WalksAlongTheViewsYaw) {
    SpawnPlayer(Vec3{0, 0, 0});
    Frames(1);
    engine::FrameInput in;
    in.move = Vec2{0, 1};
    SetInput(in);
    Seconds(1.0f);
    Vec3 p = player_->position();
    EXPECT_NEAR(p.z, Player()->walkSpeed, 0.3f);
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);  // stays on the ground
    // Turn right a quarter and walk on: now along +x.
    auto* look = Camera()->GetComponent<SmoothMouseLook>();
    look->yaw = 90.0f;
    look->pitch = 60.0f;  // looking down does not slow the walk
    Seconds(1.0f);
    Vec3 q = player_->position();
    EXPECT_NEAR(q.x - p.x, Player()->walkSpeed, 0.3f);
    EXPECT_NEAR(q.z - p.z, 0.0f, 0.15f);
    ClearInput();
}

// Walking into a wall, the player stops as far from it as its body is wide: the radius of its first
// capsule that is no trigger, whatever colliders come before it.
TEST_F(PlayerTest, WalkingIntoAWallStopsTheBodysRadiusAway) {
    struct Case {
        const char* what;
        ColliderShape firstShape;
        bool firstTrigger;
        float bodyRadius;  // of a second capsule added; 0: none
    };
    const Case cases[] = {{"as built", ColliderShape::Capsule, false, 0.0f},
                          {"its capsule a trigger, another body", ColliderShape::Capsule, true, 1.0f},
                          {"its first collider a sphere, another body", ColliderShape::Sphere, false, 0.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena([] { Box(Vec3{0, 1.5f, 5}, Vec3{20, 3, 1}, "Wall"); });
        SpawnPlayer(Vec3{0, 0, 0});
        auto* first = player_->GetComponent<Collider>();
        ASSERT_NE(first, nullptr);
        float radius = first->radius;
        first->shape = c.firstShape;
        first->isTrigger = c.firstTrigger;
        if (c.bodyRadius > 0.0f) {
            auto* body = player_->AddComponent<Collider>();
            body->shape = ColliderShape::Capsule;
            body->radius = radius = c.bodyRadius;
            body->height = 1.8f;
            body->center = first->center;
        }
        Frames(1);
        engine::FrameInput in;
        in.move = Vec2{0, 1};
        SetInput(in);
        Seconds(3.0f);
        ClearInput();
        EXPECT_NEAR(player_->position().z, 4.5f - radius, 0.02f);
    }
}

// A player standing still and then put somewhere else by a direct write of its place is met there by the
// collision world from the next frame on, and no longer where it stood.
TEST_F(PlayerTest, AStandingPlayerPutElsewhereIsMetWhereItNowStands) {
    SpawnPlayer(Vec3{0, 0, 0});
    Frames(5);
    auto* body = player_->GetComponent<Collider>();
    auto meets = [body](Vec3 at) {
        const std::vector<Collider*> there = Physics::OverlapSphere(at, 0.01f);
        return std::find(there.begin(), there.end(), body) != there.end();
    };
    ASSERT_TRUE(meets(Vec3{0, 1, 0}));
    player_->localPosition = Vec3{3, 0, 0};
    Frames(1);
    EXPECT_TRUE(meets(Vec3{3, 1, 0}));
    EXPECT_FALSE(meets(Vec3{0, 1, 0}));
}

TEST_F(PlayerTest, JumpsAndLandsOnTheGround) {
    SpawnPlayer();
    Frames(2);
    engine::FrameInput in;
    in.jumpDown = true;
    SetInput(in);
    Frames(1);
    ClearInput();
    Seconds(0.2f);
    EXPECT_GT(player_->position().y, 0.5f);
    Seconds(1.0f);
    EXPECT_NEAR(player_->position().y, 0.0f, 1e-4f);
    EXPECT_TRUE(Player()->grounded());
}

TEST_F(PlayerTest, DeadPlayerDoesNotMove) {
    SpawnPlayer();
    Frames(1);
    Player()->ApplyDamage(100);
    engine::FrameInput in;
    in.move = Vec2{1, 1};
    SetInput(in);
    Seconds(0.5f);
    EXPECT_EQ(player_->position(), (Vec3{0, 0, 0}));
}

TEST_F(PlayerTest, CameraLookCallsTheHookBeforeEachTurn) {
    int calls = 0;
    float sensSeen = -1;
    KitHooks::onCameraLook = [&](SmoothMouseLook& l) {
        ++calls;
        sensSeen = l.sensitivity;
        l.sensitivity = PlayerPrefs::GetFloat("SensitivityValue", 0.0f);
        l.smoothSpeed = PlayerPrefs::GetFloat("SmoothnessValue", 0.0f);
    };
    PlayerPrefs::SetFloat("SensitivityValue", 2.0f);
    SpawnPlayer();
    Frames(1);
    EXPECT_EQ(calls, 2);  // its start, then its first update
    auto* look = Camera()->GetComponent<SmoothMouseLook>();
    EXPECT_FLOAT_EQ(look->smoothSpeed, 0.0f);  // no setting stored
    engine::FrameInput in;
    in.look = Vec2{10, 0};
    SetInput(in);
    Frames(1);
    ClearInput();
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(sensSeen, 2.0f);
    // Smoothing speed 0 is taken as no smoothing: the whole turn at once, nothing left over.
    float turn = 10 * 2.0f * SmoothMouseLook::degreesPerUnit;
    EXPECT_NEAR(look->yaw, turn, 1e-4f);
    EXPECT_NEAR(player_->eulerAngles().y, turn, 1e-3f);
    Frames(5);
    EXPECT_NEAR(look->yaw, turn, 1e-4f);
}

TEST_F(PlayerTest, SmoothedLookArrivesAtTheSameTurn) {
    KitHooks::onCameraLook = [](SmoothMouseLook& l) {
        l.sensitivity = 3.0f;
        l.smoothSpeed = 0.3f;
    };
    SpawnPlayer();
    Frames(1);
    auto* look = Camera()->GetComponent<SmoothMouseLook>();
    engine::FrameInput in;
    in.look = Vec2{0, 20};  // upwards
    SetInput(in);
    Frames(1);
    ClearInput();
    float full = 20 * 3.0f * SmoothMouseLook::degreesPerUnit;
    EXPECT_GT(-look->pitch, 0.0f);
    EXPECT_LT(-look->pitch, full);  // only part of the turn in the first frame
    Frames(120);
    EXPECT_NEAR(-look->pitch, full, 0.01f);
    EXPECT_GT(Camera()->forward().y, 0.0f);  // the view went up
    // The pitch is held within its limits.
    in.look = Vec2{0, 2000};
    SetInput(in);
    Frames(30);
    ClearInput();
    EXPECT_FLOAT_EQ(look->pitch, look->minimumPitch);
}

TEST_F(PlayerTest, LookHoldsStillWhileFrozen) {
    KitHooks::onCameraLook = [](SmoothMouseLook& l) {
        l.sensitivity = 3.0f;
        l.smoothSpeed = 1.0f;
    };
    SpawnPlayer();
    Frames(1);
    Time::setTimeScale(0.0f);
    engine::FrameInput in;
    in.look = Vec2{50, 50};
    SetInput(in);
    Frames(10);
    ClearInput();
    auto* look = Camera()->GetComponent<SmoothMouseLook>();
    EXPECT_FLOAT_EQ(look->yaw, 0.0f);
    EXPECT_FLOAT_EQ(look->pitch, 0.0f);
}

}  // namespace
}  // namespace hm::kittest
