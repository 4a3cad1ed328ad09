// Simple collision: ray casts, sphere overlaps, capsule movement against cover and other bodies, and
// trigger entries.
#include <string>
#include <vector>

#include "kit/KitUtil.h"
#include "kit_fixture.h"

namespace hm::kittest {
namespace {

class PhysicsTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Arena();
    }
    static GameObject* Body(const std::string& name, Vec3 feet, float radius = 0.4f, float height = 1.8f) {
        GameObject* o = CreateObject(name);
        o->setPosition(feet);
        auto* c = o->AddComponent<Collider>();
        c->shape = ColliderShape::Capsule;
        c->radius = radius;
        c->height = height;
        c->center = Vec3{0, height / 2, 0};
        return o;
    }
    // Moves a capsule body step by step (like a walk over `seconds` at 60 frames a second).
    static Vec3 Walk(GameObject* self, Vec3 from, Vec3 velocity, float seconds, float radius = 0.4f, float height = 1.8f) {
        Vec3 p = from;
        int n = static_cast<int>(seconds * 60);
        for (int i = 0; i < n; ++i) {
            p = Physics::MoveCapsule(self, p, velocity * (1.0f / 60), radius, height);
            if (self) self->setPosition(p);
        }
        return p;
    }
};

struct Counter : Component {
    int entries = 0;
    Collider* last = nullptr;
    void OnTriggerEnter(Collider& other) override {
        ++entries;
        last = &other;
    }
};

TEST_F(PhysicsTest, RaycastFindsTheNearestBlockingCollider) {
    GameObject* farBox = Box(Vec3{0, 1, 10}, Vec3{2, 2, 2}, "Far");
    GameObject* nearBox = Box(Vec3{0, 1, 5}, Vec3{2, 2, 2}, "Near");
    GameObject* trig = Box(Vec3{0, 1, 2}, Vec3{2, 2, 2}, "Trigger");
    trig->GetComponent<Collider>()->isTrigger = true;
    GameObject* hidden = Box(Vec3{0, 1, 3}, Vec3{2, 2, 2}, "Hidden");
    hidden->SetActive(false);
    GameObject* off = Box(Vec3{0, 1, 3.5f}, Vec3{2, 2, 2}, "Disabled");
    off->GetComponent<Collider>()->setEnabled(false);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3{0, 1, 0}, Vec3{0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject(), nearBox);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.0f, 1e-4f);
    EXPECT_EQ(hit.normal, (Vec3{0, 0, -1}));
    // Too short a ray, a ray pointing away, a ray that passes beside.
    EXPECT_FALSE(Physics::Raycast(Vec3{0, 1, 0}, Vec3{0, 0, 1}, 3.9f, hit));
    EXPECT_FALSE(Physics::Raycast(Vec3{0, 1, 0}, Vec3{0, 0, -1}, 100, hit));
    EXPECT_FALSE(Physics::Raycast(Vec3{3, 1, 0}, Vec3{0, 0, 1}, 100, hit));
    // Skipping the near box's subtree reaches the far one.
    ASSERT_TRUE(Physics::Raycast(Vec3{0, 1, 0}, Vec3{0, 0, 1}, 100, hit, nearBox));
    EXPECT_EQ(hit.collider->gameObject(), farBox);
}

TEST_F(PhysicsTest, RaycastHitsSpheresAndCapsulesAndSkipsASubtree) {
    GameObject* enemy = SpawnEnemy(Vec3{0, 0, 10});
    RaycastHit hit;
    // At eye height the head is in front of the body's top.
    ASSERT_TRUE(Physics::Raycast(Vec3{0, 1.62f, 0}, Vec3{0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Head");
    EXPECT_NEAR(hit.distance, 9.8f, 1e-3f);
    // The torso is the root's own capsule (radius 0.27); below it the legs stand apart (the soldier faces
    // the ray, so its left leg is on the ray's right).
    ASSERT_TRUE(Physics::Raycast(Vec3{0, 1.0f, 0}, Vec3{0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject(), enemy);
    EXPECT_NEAR(hit.distance, 9.73f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast(Vec3{0.11f, 0.4f, 0}, Vec3{0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "LegL");
    EXPECT_NEAR(hit.distance, 9.89f, 1e-3f);
    // The shooter's own body never stops its shot.
    EXPECT_FALSE(Physics::Raycast(Vec3{0, 1.0f, 10}, Vec3{0, 0, 1}, 100, hit, enemy));
}

TEST_F(PhysicsTest, OverlapSphereAndLineOfSight) {
    GameObject* wall = Box(Vec3{0, 1, 5}, Vec3{4, 2, 0.5f}, "Wall");
    GameObject* e = SpawnEnemy(Vec3{3, 0, 0});
    auto in = Physics::OverlapSphere(Vec3{0, 1, 4}, 1.0f);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0]->gameObject(), wall);
    EXPECT_TRUE(Physics::OverlapSphere(Vec3{0, 1, 2}, 0.5f).empty());
    auto both = Physics::OverlapSphere(Vec3{3, 1, 0}, 0.5f);
    ASSERT_FALSE(both.empty());
    EXPECT_EQ(both[0]->gameObject(), e);
    EXPECT_FALSE(Physics::LineOfSight(Vec3{0, 1, 0}, Vec3{0, 1, 10}));
    EXPECT_TRUE(Physics::LineOfSight(Vec3{0, 2.5f, 0}, Vec3{0, 2.5f, 10}));  // over the wall
    // Skipping the two ends: the enemy's own body does not block its view.
    EXPECT_TRUE(Physics::LineOfSight(Vec3{3, 1, 0}, Vec3{3, 1, -10}, e));
    EXPECT_FALSE(Physics::LineOfSight(Vec3{3, 1, 5}, Vec3{3, 1, -10}));
}

TEST_F(PhysicsTest, CapsuleStopsAtAWallAndSlidesAlongIt) {
    Box(Vec3{0, 1.5f, 5}, Vec3{10, 3, 1});  // faces at z 4.5 and 5.5
    GameObject* me = Body("Me", Vec3{0, 0, 0});
    Vec3 p = Walk(me, Vec3{0, 0, 0}, Vec3{0, 0, 6}, 2.0f);
    EXPECT_NEAR(p.z, 4.5f - 0.4f, 1e-3f);
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    // Diagonally into the wall: the part along the wall goes on.
    Vec3 q = Walk(me, p, Vec3{3, 0, 3}, 1.0f);
    EXPECT_NEAR(q.z, 4.5f - 0.4f, 1e-3f);
    EXPECT_NEAR(q.x, 3.0f, 0.05f);
}

TEST_F(PhysicsTest, FastMoveDoesNotTunnelThroughThinCover) {
    Box(Vec3{0, 1.5f, 3}, Vec3{10, 3, 0.2f});
    Vec3 p = Physics::MoveCapsule(nullptr, Vec3{0, 0, 0}, Vec3{0, 0, 8}, 0.4f, 1.8f);
    EXPECT_LT(p.z, 3.0f - 0.1f);
}

TEST_F(PhysicsTest, CapsulesBlockEachOther) {
    GameObject* other = Body("Other", Vec3{0, 0, 3});
    GameObject* me = Body("Me", Vec3{0, 0, 0});
    Vec3 p = Walk(me, Vec3{0, 0, 0}, Vec3{0, 0, 5}, 1.0f);
    EXPECT_NEAR(p.z, 3.0f - 0.8f, 0.02f);
    EXPECT_EQ(other->position(), (Vec3{0, 0, 3}));
    // Over the top of a short one: capsules only block at shared heights.
    GameObject* low = Body("Low", Vec3{5, 3.0f, 3}, 0.4f, 0.5f);
    (void)low;
    Vec3 q = Walk(me, Vec3{5, 0, 0}, Vec3{0, 0, 5}, 1.0f);
    EXPECT_GT(q.z, 4.0f);
}

TEST_F(PhysicsTest, StepsOntoLowBoxesAndLandsOnTopOfHighOnes) {
    Box(Vec3{0, 0.15f, 3}, Vec3{2, 0.3f, 2});  // a kerb: top at 0.3
    GameObject* me = Body("Me", Vec3{0, 0, 0});
    Vec3 p = Vec3{0, 0, 0};
    for (int i = 0; i < 60; ++i) p = Physics::MoveCapsule(me, p, Vec3{0, -0.2f, 3.0f / 60}, 0.4f, 1.8f);
    EXPECT_NEAR(p.z, 3.0f, 0.05f);
    EXPECT_NEAR(p.y, 0.3f, 1e-4f);  // standing on it
    // Falling onto a crate from above.
    Box(Vec3{10, 0.5f, 0}, Vec3{2, 1, 2});
    bool grounded = false;
    Vec3 f{10, 3, 0};
    for (int i = 0; i < 120; ++i) f = Physics::MoveCapsule(me, f, Vec3{0, -0.1f, 0}, 0.4f, 1.8f, &grounded);
    EXPECT_NEAR(f.y, 1.0f, 1e-4f);
    EXPECT_TRUE(grounded);
    // Off the edge: down to the ground.
    for (int i = 0; i < 120; ++i) f = Physics::MoveCapsule(me, f, Vec3{0.05f, -0.1f, 0}, 0.4f, 1.8f, &grounded);
    EXPECT_NEAR(f.y, 0.0f, 1e-4f);
    EXPECT_GT(f.x, 11.4f);
    // Never below the ground.
    Vec3 g = Physics::MoveCapsule(me, Vec3{20, 0, 0}, Vec3{0, -5, 0}, 0.4f, 1.8f, &grounded);
    EXPECT_FLOAT_EQ(g.y, 0.0f);
    EXPECT_TRUE(grounded);
}

TEST_F(PhysicsTest, HighBoxBlocksInsteadOfBeingClimbed) {
    Box(Vec3{0, 0.5f, 3}, Vec3{2, 1, 2});  // top at 1.0: too high to step onto
    GameObject* me = Body("Me", Vec3{0, 0, 0});
    Vec3 p{0, 0, 0};
    for (int i = 0; i < 120; ++i) p = Physics::MoveCapsule(me, p, Vec3{0, -0.2f, 0.05f}, 0.4f, 1.8f);
    EXPECT_NEAR(p.z, 2.0f - 0.4f, 1e-3f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
}

TEST_F(PhysicsTest, TriggerFiresOncePerEntryOnEveryComponent) {
    GameObject* zone = Box(Vec3{0, 1, 5}, Vec3{2, 2, 2}, "Zone");
    zone->GetComponent<Collider>()->isTrigger = true;
    auto* a = zone->AddComponent<Counter>();
    auto* b = zone->AddComponent<Counter>();
    GameObject* me = Body("Me", Vec3{0, 0, 0});
    Vec3 p = Walk(me, Vec3{0, 0, 0}, Vec3{0, 0, 4}, 1.25f);  // into the zone (its near face at z 4)
    EXPECT_GT(p.z, 4.0f);
    EXPECT_EQ(a->entries, 1);
    EXPECT_EQ(b->entries, 1);
    EXPECT_EQ(a->last, me->GetComponent<Collider>());
    p = Walk(me, p, Vec3{0, 0, 0.5f}, 1.0f);  // moving about inside
    EXPECT_EQ(a->entries, 1);
    p = Walk(me, p, Vec3{0, 0, -4}, 1.5f);  // out
    EXPECT_EQ(a->entries, 1);
    p = Walk(me, p, Vec3{0, 0, 4}, 1.5f);  // and in again
    EXPECT_EQ(a->entries, 2);
    EXPECT_EQ(b->entries, 2);
    // The trigger blocked nothing.
    Walk(me, p, Vec3{0, 0, 4}, 2.0f);
    EXPECT_GT(me->position().z, 7.0f);
}

// A zone that stops being one the moment it is entered (its handler turns its collider solid).
struct ClosesOnEntry : Component {
    int entries = 0;
    void OnTriggerEnter(Collider&) override {
        ++entries;
        gameObject()->GetComponent<Collider>()->isTrigger = false;
        gameObject()->setPosition(gameObject()->position());
    }
};

TEST_F(PhysicsTest, AZoneThatClosesOnEntryLeavesTheOtherZonesThereToFire) {
    // Three zones overlapping where the body stops; the middle one closes when entered.
    std::vector<GameObject*> zones;
    for (int i = 0; i < 3; ++i) {
        zones.push_back(Box(Vec3{0, 1, 4.5f + 0.1f * static_cast<float>(i)}, Vec3{3, 2, 2}, "Zone " + std::to_string(i)));
        zones.back()->GetComponent<Collider>()->isTrigger = true;
    }
    auto* first = zones[0]->AddComponent<Counter>();
    auto* closing = zones[1]->AddComponent<ClosesOnEntry>();
    auto* last = zones[2]->AddComponent<Counter>();
    GameObject* me = Body("Me", Vec3{0, 0, 0});
    Physics::MoveCapsule(me, Vec3{0, 0, 0}, Vec3{0, 0, 4.5f}, 0.4f, 1.8f);
    EXPECT_EQ(first->entries, 1);
    EXPECT_EQ(closing->entries, 1);
    EXPECT_EQ(last->entries, 1);
    EXPECT_FALSE(zones[1]->GetComponent<Collider>()->isTrigger);
}

TEST_F(PhysicsTest, ThrownBodyEntersTriggersToo) {
    GameObject* zone = Box(Vec3{0, 0.5f, 3}, Vec3{2, 1, 2}, "Zone");
    zone->GetComponent<Collider>()->isTrigger = true;
    auto* a = zone->AddComponent<Counter>();
    GameObject* g = Instantiate(Template("Frag Grenade Body"), Vec3{0, 0.5f, 0}, Vec3{});
    auto* gb = g->GetComponent<kit::GrenadeBody>();
    ASSERT_NE(gb, nullptr);
    gb->velocity = Vec3{0, 2, 6};
    gb->fuse = 10.0f;
    Seconds(1.0f);
    EXPECT_EQ(a->entries, 1);
}

TEST_F(PhysicsTest, PlayerCannotWalkThroughCover) {
    Box(Vec3{0, 1.5f, 4}, Vec3{6, 3, 1});
    SpawnPlayer();
    Frames(1);
    engine::FrameInput in;
    in.move = Vec2{0, 1};
    SetInput(in);
    Seconds(3.0f);
    ClearInput();
    EXPECT_NEAR(player_->position().z, 3.5f - 0.4f, 0.01f);
}

}  // namespace
}  // namespace hm::kittest
