// The collision world keeps colliders' shapes filed for fast queries: a move through the transform calls
// counts for the very next query, colliders may come and go in any number, and shapes far outside the
// arena or wider than it are found like any other. A body built of several upright parts (a soldier's
// torso, head and limbs) is hit part by part, ignored as a whole with its object, and followed wherever
// it goes.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kit/KitUtil.h"
#include "kit/kit_fixture.h"

namespace hm::kittest {
namespace {

class CollisionWorldTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Arena();
    }
    static GameObject* HitAlongZ(float x, float y) {
        RaycastHit hit;
        return Physics::Raycast(Vec3{x, y, 0}, Vec3{0, 0, 1}, 1000, hit) ? hit.collider->gameObject() : nullptr;
    }
    // An upright part: a sphere (height 0) or a capsule centred on the object, under `parent` at `local`.
    static GameObject* Part(const std::string& name, GameObject* parent, Vec3 local, float radius, float height = 0.0f) {
        GameObject* o = CreateObject(name, parent);
        if (parent) o->localPosition = local;
        else o->setPosition(local);
        auto* c = o->AddComponent<Collider>();
        c->shape = height > 0.0f ? ColliderShape::Capsule : ColliderShape::Sphere;
        c->radius = radius;
        c->height = height;
        return o;
    }
};

TEST_F(CollisionWorldTest, MovesThroughTheTransformCallsCountForTheNextQuery) {
    GameObject* box = Box(Vec3{0, 1, 5}, Vec3{2, 2, 2}, "Crate");
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3{0, 1, 0}, Vec3{0, 0, 1}, 100, hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);

    // Moved within the same frame, far along the ray and then off it.
    box->setPosition(Vec3{0, 1, 40});
    ASSERT_TRUE(Physics::Raycast(Vec3{0, 1, 0}, Vec3{0, 0, 1}, 100, hit));
    EXPECT_NEAR(hit.distance, 39.0f, 1e-4f);
    box->setPosition(Vec3{30, 1, 40});
    EXPECT_FALSE(Physics::Raycast(Vec3{0, 1, 0}, Vec3{0, 0, 1}, 100, hit));

    // A child's collider follows its parent: moved under it, then the parent moved and turned.
    GameObject* holder = CreateObject("Holder");
    box->SetParent(holder);  // it keeps its place at (30, 1, 40)
    EXPECT_EQ(HitAlongZ(0, 1), nullptr);
    holder->setPosition(Vec3{-30, 0, 0});
    EXPECT_EQ(HitAlongZ(0, 1), box);
    holder->setEulerAngles(Vec3{0, 180, 0});  // about the holder: the crate goes to (-60, 1, -40)
    EXPECT_EQ(HitAlongZ(0, 1), nullptr);
    ASSERT_TRUE(Physics::Raycast(Vec3{-60, 1, 0}, Vec3{0, 0, -1}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject(), box);
    EXPECT_NEAR(hit.distance, 39.0f, 1e-3f);
    holder->setEulerAngles(Vec3{0, 0, 0});
    // Walking into the moved crate stops at it.
    Vec3 p = Physics::MoveCapsule(nullptr, Vec3{0, 0, 36}, Vec3{0, 0, 4}, 0.4f, 1.8f);
    EXPECT_NEAR(p.z, 39.0f - 0.4f, 1e-3f);
}

TEST_F(CollisionWorldTest, ManyCollidersComeAndGoWithoutAnyBeingLost) {
    // Six hundred posts in a row along x at z 10; every other one goes, then more come on the far side.
    std::vector<GameObject*> posts;
    for (int i = 0; i < 600; ++i)
        posts.push_back(Box(Vec3{static_cast<float>(i), 1, 10}, Vec3{0.5f, 2, 0.5f}, "Post " + std::to_string(i)));
    Frames(1);
    for (int i = 0; i < 600; i += 2) Destroy(posts[static_cast<std::size_t>(i)]);
    Frames(1);
    for (int i = 0; i < 300; ++i) Box(Vec3{-1.0f - static_cast<float>(i), 1, 10}, Vec3{0.5f, 2, 0.5f}, "Far post");

    struct Case {
        float x;
        const char* expected;  // the name of the post the ray along z meets, or nullptr
    };
    const std::vector<Case> cases = {{0, nullptr}, {1, "Post 1"}, {2, nullptr}, {299, "Post 299"}, {598, nullptr},
                                     {599, "Post 599"}, {-1, "Far post"}, {-300, "Far post"}, {-301, nullptr}};
    for (const Case& c : cases) {
        GameObject* hit = HitAlongZ(c.x, 1);
        if (!c.expected) {
            EXPECT_EQ(hit, nullptr) << "x " << c.x;
        } else {
            ASSERT_NE(hit, nullptr) << "x " << c.x;
            EXPECT_EQ(hit->name(), c.expected) << "x " << c.x;
        }
    }
    // Along the row itself the nearest remaining post is the first one met.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3{0.2f, 1, 10}, Vec3{1, 0, 0}, 1000, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Post 1");
    EXPECT_EQ(Physics::OverlapSphere(Vec3{100, 1, 10}, 1.2f).size(), 2u);  // posts 99 and 101
    EXPECT_EQ(Physics::OverlapSphere(Vec3{-100, 1, 10}, 1.2f).size(), 3u);
}

TEST_F(CollisionWorldTest, FarAndHugeShapesAreFoundLikeAnyOther) {
    GameObject* far = Box(Vec3{5000, 1, 5000}, Vec3{2, 2, 2}, "Far");
    GameObject* slab = Box(Vec3{0, -20, 0}, Vec3{4000, 2, 4000}, "Slab");
    Box(Vec3{0, 1, 8}, Vec3{2, 2, 2}, "Near");
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3{5000, 1, 4990}, Vec3{0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject(), far);
    ASSERT_TRUE(Physics::Raycast(Vec3{1500, 0, 1500}, Vec3{0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject(), slab);
    // A ray from far outside the arena towards it meets the near crate first.
    ASSERT_TRUE(Physics::Raycast(Vec3{0, 1, -3000}, Vec3{0, 0, 1}, 1e9f, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Near");
    EXPECT_EQ(Physics::OverlapSphere(Vec3{5000, 1, 5000}, 0.5f).size(), 1u);
    // A broken ray meets nothing, as before.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Physics::Raycast(Vec3{0, 1, 0}, Vec3{nan, 0, 1}, 100, hit));
    EXPECT_TRUE(Physics::LineOfSight(Vec3{0, 1, 0}, Vec3{0, 1, 0}));
}

TEST_F(CollisionWorldTest, ABodyPushedOutOfCoverMeetsTheCoverBeyond) {
    // The body starts inside a crate's footprint near its +x side: it leaves through that side, straight
    // into a second crate standing just beyond, which pushes it back to stand between the two.
    Box(Vec3{0, 1, 0}, Vec3{4, 2, 4}, "Crate");
    Box(Vec3{3.15f, 1, 0}, Vec3{1, 2, 4}, "Beyond");  // its near face at x 2.65
    Vec3 p = Physics::MoveCapsule(nullptr, Vec3{1.9f, 0, 0.5f}, Vec3{0, 0, 0}, 0.4f, 1.8f);
    EXPECT_NEAR(p.x, 2.65f - 0.4f, 1e-4f);
    EXPECT_NEAR(p.z, 0.5f, 1e-4f);
}

TEST_F(CollisionWorldTest, ABodysPartsAreHitOneByOneAndIgnoredAsOne) {
    GameObject* soldier = Part("Soldier", nullptr, Vec3{0, 1, 10}, 0.3f, 1.0f);  // y 0.5 .. 1.5
    GameObject* head = Part("Head", soldier, Vec3{0, 0.7f, 0}, 0.2f);          // at y 1.7
    GameObject* leg = Part("Leg", soldier, Vec3{0.5f, -0.6f, 0}, 0.1f, 0.8f);  // x 0.5, y 0 .. 0.8
    struct Case {
        Vec3 from;
        GameObject* expected;
        float distance;
    };
    for (const Case& c : {Case{{0, 1.7f, 0}, head, 9.8f}, Case{{0.5f, 0.4f, 0}, leg, 9.9f}, Case{{0, 1, 0}, soldier, 9.7f},
                          Case{{1.2f, 1, 0}, nullptr, 0}}) {
        RaycastHit hit;
        const bool met = Physics::Raycast(c.from, Vec3{0, 0, 1}, 100, hit);
        ASSERT_EQ(met, c.expected != nullptr) << "from x " << c.from.x << " y " << c.from.y;
        if (!met) continue;
        EXPECT_EQ(hit.collider->gameObject(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    }
    // The whole body is ignored with its object; ignoring one part leaves the others in the way.
    const Vec3 eye{0, 1.7f, 0}, far{0, 1.7f, 20}, low{0.5f, 0.4f, 0}, lowFar{0.5f, 0.4f, 20};
    EXPECT_FALSE(Physics::LineOfSight(eye, far));
    EXPECT_TRUE(Physics::LineOfSight(eye, far, soldier));
    EXPECT_TRUE(Physics::LineOfSight(eye, far, nullptr, head));
    EXPECT_FALSE(Physics::LineOfSight(low, lowFar, head));
    EXPECT_TRUE(Physics::LineOfSight(low, lowFar, head, soldier));

    // The parts follow their body.
    soldier->setPosition(Vec3{5, 1, 10});
    EXPECT_EQ(HitAlongZ(0.5f, 0.4f), nullptr);
    EXPECT_EQ(HitAlongZ(5.5f, 0.4f), leg);
    // A part taken into another body is that body's from then on.
    GameObject* other = Part("Other", nullptr, Vec3{20, 1, 10}, 0.3f, 1.0f);
    leg->SetParent(other);  // it keeps its place
    EXPECT_EQ(HitAlongZ(5.5f, 0.4f), leg);
    EXPECT_FALSE(Physics::LineOfSight(Vec3{5.5f, 0.4f, 0}, Vec3{5.5f, 0.4f, 20}, soldier));
    EXPECT_TRUE(Physics::LineOfSight(Vec3{5.5f, 0.4f, 0}, Vec3{5.5f, 0.4f, 20}, other));
    other->setPosition(Vec3{30, 1, 10});
    EXPECT_EQ(HitAlongZ(5.5f, 0.4f), nullptr);
    EXPECT_EQ(HitAlongZ(15.5f, 0.4f), leg);
    // A part that goes is met no more; the rest of its body still is.
    Destroy(head);
    Frames(1);
    EXPECT_EQ(HitAlongZ(5, 1.7f), nullptr);
    EXPECT_EQ(HitAlongZ(5, 1), soldier);
}

TEST_F(CollisionWorldTest, ABodyIsMetFromEveryHeadingExactlyWhereItsPartsStand) {
    // A torso with an arm held out along x: lines at arm height from every heading (the axes and
    // diagonals among them), passing just inside or just outside the arm and the torso, and lines
    // straight down or nearly so beside them, are blocked exactly where a part stands.
    GameObject* torso = Part("Torso", nullptr, Vec3{5, 1, 5}, 0.3f, 2.0f);  // y 0 .. 2
    Part("Arm", torso, Vec3{0.8f, 0.2f, 0}, 0.2f);                        // a sphere at (5.8, 1.2, 5)
    const float kPi = 3.14159265f;
    auto lineDistance = [](float px, float pz, float ox, float oz, float dx, float dz) {
        return std::fabs((px - ox) * dz - (pz - oz) * dx);
    };
    int blocked = 0, clear = 0;
    for (int h = 0; h < 48; ++h) {
        const float a = 2.0f * kPi * static_cast<float>(h) / 48.0f, dx = std::cos(a), dz = std::sin(a);
        for (float offset : {-0.27f, -0.15f, 0.15f, 0.25f, 0.55f, 0.85f, 1.1f}) {
            // Aimed past the arm's centre at `offset` across the heading.
            const float ox = 5.8f - dz * offset, oz = 5.0f + dx * offset;
            const Vec3 from{ox - 20 * dx, 1.2f, oz - 20 * dz}, to{ox + 20 * dx, 1.2f, oz + 20 * dz};
            const float toArm = lineDistance(5.8f, 5, ox, oz, dx, dz), toTorso = lineDistance(5, 5, ox, oz, dx, dz);
            if (std::fabs(toArm - 0.2f) < 0.02f || std::fabs(toTorso - 0.3f) < 0.02f) continue;  // too near to call
            const bool expected = toArm < 0.2f || toTorso < 0.3f;
            EXPECT_EQ(!Physics::LineOfSight(from, to), expected) << "heading " << h << " offset " << offset;
            ++(expected ? blocked : clear);
        }
    }
    EXPECT_GT(blocked, 48);
    EXPECT_GT(clear, 48);
    struct Drop {
        float x, z, lean;
        bool blocked;
    };
    for (const Drop& d : {Drop{5.8f, 5.1f, 0, true}, Drop{5.8f, 5.25f, 0, false}, Drop{5.1f, 5, 1e-4f, true},
                          Drop{5.35f, 5.2f, 1e-4f, false}, Drop{4.75f, 5.1f, -1e-3f, true}}) {
        const Vec3 from{d.x, 10, d.z}, to{d.x + d.lean, -1, d.z - d.lean};
        EXPECT_EQ(!Physics::LineOfSight(from, to), d.blocked) << "down at x " << d.x << " z " << d.z;
    }
}

TEST_F(CollisionWorldTest, AWideOrCrowdedBodyStillHasEveryPartFound) {
    // Twenty parts 3 m apart on one object, then the object turned half round and moved.
    GameObject* rack = CreateObject("Rack");
    rack->setPosition(Vec3{0, 1, 10});
    std::vector<GameObject*> parts;
    for (int i = 0; i < 20; ++i)
        parts.push_back(Part("Part " + std::to_string(i), rack, Vec3{3.0f * static_cast<float>(i) - 30.0f, 0, 0}, 0.4f));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(HitAlongZ(3.0f * static_cast<float>(i) - 30.0f, 1), parts[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(HitAlongZ(-28.5f, 1), nullptr);
    EXPECT_TRUE(Physics::LineOfSight(Vec3{-30, 1, 0}, Vec3{-30, 1, 20}, rack));
    rack->setEulerAngles(Vec3{0, 180, 0});
    rack->setPosition(Vec3{100, 1, 10});
    for (int i = 0; i < 20; ++i) EXPECT_EQ(HitAlongZ(130.0f - 3.0f * static_cast<float>(i), 1), parts[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(HitAlongZ(-30, 1), nullptr);
}

TEST_F(CollisionWorldTest, BodiesOnTheMoveAreFoundWhereverTheyStand) {
    // Forty bodies (a torso and a head each) walk along z, a step a frame, each in its own lane between
    // rows of crates; one of them leaves for far away and comes back.
    for (int row = 0; row < 5; ++row) Box(Vec3{-1, 1, 12.0f * static_cast<float>(row)}, Vec3{0.5f, 2, 0.5f}, "Crate");
    std::vector<GameObject*> bodies, heads;
    for (int i = 0; i < 40; ++i) {
        bodies.push_back(Part("Body " + std::to_string(i), nullptr, Vec3{2.0f * static_cast<float>(i), 1, 0}, 0.3f, 1.0f));
        heads.push_back(Part("Head", bodies.back(), Vec3{0, 0.7f, 0}, 0.2f));
    }
    auto lane = [](int i) { return 2.0f * static_cast<float>(i); };
    for (int frame = 1; frame <= 120; ++frame) {
        const float z = 0.5f * static_cast<float>(frame);
        for (int i = 0; i < 40; ++i) bodies[static_cast<std::size_t>(i)]->setPosition(Vec3{lane(i), 1, z + static_cast<float>(i % 3)});
        if (frame == 60) bodies[7]->setPosition(Vec3{4000, 1, 4000});
        Frames(1);
        if (frame % 20 != 0) continue;
        for (int i : {0, 7, 21, 39}) {
            RaycastHit hit;
            const bool away = i == 7 && frame == 60;
            const Vec3 from = away ? Vec3{4000, 1.7f, 3990} : Vec3{lane(i), 1.7f, -1};
            ASSERT_TRUE(Physics::Raycast(from, Vec3{0, 0, 1}, 200, hit)) << "frame " << frame << " body " << i;
            EXPECT_EQ(hit.collider->gameObject(), heads[static_cast<std::size_t>(i)]) << "frame " << frame << " body " << i;
            const float headZ = away ? 4000.0f : z + static_cast<float>(i % 3);
            EXPECT_NEAR(hit.distance, headZ - 0.2f - from.z, 1e-3f) << "frame " << frame << " body " << i;
        }
        EXPECT_EQ(Physics::OverlapSphere(Vec3{lane(22), 1.7f, z + 1.0f}, 0.1f).size(), 1u);  // body 22's head
        EXPECT_EQ(Physics::OverlapSphere(Vec3{lane(22), 1.7f, z + 2.0f}, 0.1f).size(), 0u);
    }
}

// The cover in the way of a ray is the box that the nearest hit would be, and nothing when the nearest
// is a body (or nothing is hit): checked against the nearest hit over a yard of crates and soldiers.
TEST_F(CollisionWorldTest, TheCoverInTheWayIsTheNearestHitWhenThatIsABox) {
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k)
            if ((i + k) % 3 == 0) Box(Vec3{4.0f * static_cast<float>(i), 1, 4.0f * static_cast<float>(k)}, Vec3{1.2f, 2, 1.2f}, "Crate");
    std::vector<GameObject*> soldiers;  // a ring of them round the rays' start, in front of the crates
    for (int i = 0; i < 12; ++i) {
        const float a = 0.5f * static_cast<float>(i), r = 2.5f + 0.4f * static_cast<float>(i % 3);
        soldiers.push_back(Part("Soldier", nullptr, Vec3{r * std::sin(a), 1, r * std::cos(a)}, 0.3f, 1.0f));
        Part("Head", soldiers.back(), Vec3{0, 0.7f, 0}, 0.2f);
    }
    int boxes = 0, bodies = 0;
    for (int a = 0; a < 90; ++a) {
        const float yaw = 4.0f * static_cast<float>(a) * 3.14159265f / 180.0f;
        const Vec3 from{-2.0f + 0.3f * static_cast<float>(a % 7), 0.9f, -2.0f + 0.2f * static_cast<float>(a % 5)};
        const Vec3 dir{std::sin(yaw), 0.0f, std::cos(yaw)};
        const GameObject* ignore = a % 4 == 0 ? soldiers[static_cast<std::size_t>(a % 12)] : nullptr;
        RaycastHit hit;
        const bool met = Physics::Raycast(from, dir, 40.0f, hit, ignore);
        Collider* expected = met && hit.collider->shape == ColliderShape::Box ? hit.collider : nullptr;
        EXPECT_EQ(kit::CoverInTheWay(from, dir, 40.0f, ignore), expected) << "ray " << a;
        boxes += expected != nullptr;
        bodies += met && !expected;
    }
    EXPECT_GT(boxes, 10);  // the yard gives both kinds of nearest hit
    EXPECT_GT(bodies, 10);

    // A crate on the move, frame after frame (looked at every frame, as a fight would), into the way of
    // a ray that met nothing.
    GameObject* cart = Box(Vec3{-30, 1, -30}, Vec3{1, 2, 1}, "Cart");
    const Vec3 from{-10, 0.9f, -20}, dir{0, 0, -1};
    for (int frame = 0; frame <= 20; ++frame) {
        cart->setPosition(Vec3{-30.0f + static_cast<float>(frame), 1, -30});
        Frames(1);
        Collider* cover = kit::CoverInTheWay(from, dir, 30.0f, nullptr);
        EXPECT_EQ(cover ? cover->gameObject() : nullptr, frame == 20 ? cart : nullptr) << "frame " << frame;
    }
}

TEST_F(CollisionWorldTest, AWalkerIsNotPushedByItsOwnPartsButIsByAnothers) {
    GameObject* walker = Part("Walker", nullptr, Vec3{0, 0.9f, 0}, 0.4f, 1.8f);
    Part("Arm", walker, Vec3{0.3f, 0.4f, 0}, 0.1f, 0.6f);  // inside the walker's own room
    GameObject* stander = Part("Stander", nullptr, Vec3{3, 0.9f, 0}, 0.4f, 1.8f);
    Part("Reach", stander, Vec3{-1.6f, 0.2f, 0}, 0.12f, 0.6f);  // an arm held out to x 1.4
    Vec3 p = Physics::MoveCapsule(walker, Vec3{0, 0, 0}, Vec3{0, 0, 0}, 0.4f, 1.8f);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);
    p = Physics::MoveCapsule(walker, Vec3{0, 0, 0}, Vec3{2, 0, 0}, 0.4f, 1.8f);
    EXPECT_NEAR(p.x, 1.4f - 0.12f - 0.4f, 1e-4f);
}

TEST_F(CollisionWorldTest, APartTakenOffAWalkerBetweenItsMovesBlocksItWhereItWasPut) {
    GameObject* walker = Part("Walker", nullptr, Vec3{0, 0.9f, 0}, 0.4f, 1.8f);
    GameObject* shield = Part("Shield", walker, Vec3{0, 0, 0.3f}, 0.3f, 1.2f);
    RaycastHit hit;  // the shield is held before the walker
    ASSERT_TRUE(Physics::Raycast(Vec3{0, 1, 10}, Vec3{0, 0, -1}, 20, hit));
    EXPECT_EQ(hit.collider->gameObject(), shield);
    // The walker turns and takes a step that goes nowhere: its own shapes are passed over by its looks.
    walker->setEulerAngles(Vec3{0, 0, 0});
    Physics::MoveCapsule(walker, Vec3{0, 0, 0}, Vec3{0, 0, 0}, 0.4f, 1.8f);
    // The shield is taken off and set down ahead of it; the walker's next move runs into it.
    shield->SetParent(nullptr);
    shield->setPosition(Vec3{0, 0.9f, 3});
    const Vec3 p = Physics::MoveCapsule(walker, Vec3{0, 0, 0}, Vec3{0, 0, 4}, 0.4f, 1.8f);
    EXPECT_NEAR(p.z, 3.0f - 0.3f - 0.4f, 1e-3f);
}

TEST_F(CollisionWorldTest, ASpotLeftEmptyAndTakenAgainIsLookedAtAgain) {
    // Crates at the yard's far corners; a crate alone on its spot is carried off and later brought back,
    // and a walker passes over the spot a step a frame meanwhile: the line across the spot is blocked
    // exactly while one of them stands on it, and the cover in its way is the crate once it is back.
    Box(Vec3{-40, 1, -40}, Vec3{1, 2, 1}, "Corner");
    Box(Vec3{40, 1, 60}, Vec3{1, 2, 1}, "Corner");
    GameObject* crate = Box(Vec3{10, 1, 20}, Vec3{1, 2, 1}, "Crate");
    GameObject* walker = Part("Walker", nullptr, Vec3{-10, 1, 20}, 0.3f, 1.8f);
    Frames(1);
    const Vec3 from{10, 1, 0}, to{10, 1, 40};
    EXPECT_FALSE(Physics::LineOfSight(from, to));
    crate->setPosition(Vec3{30, 1, 20});
    Frames(1);
    EXPECT_TRUE(Physics::LineOfSight(from, to));
    for (int step = 1; step <= 60; ++step) {
        const float x = -10.0f + 0.5f * static_cast<float>(step);
        walker->setPosition(Vec3{x, 1, 20});
        Frames(1);
        EXPECT_EQ(Physics::LineOfSight(from, to), std::fabs(x - 10.0f) >= 0.3f) << "walker at x " << x;
    }
    EXPECT_EQ(kit::CoverInTheWay(from, Vec3{0, 0, 1}, 40, nullptr), nullptr);
    crate->setPosition(Vec3{10, 1, 20});
    Frames(1);
    EXPECT_FALSE(Physics::LineOfSight(from, to));
    Collider* cover = kit::CoverInTheWay(from, Vec3{0, 0, 1}, 40, nullptr);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->gameObject(), crate);
}

TEST_F(CollisionWorldTest, AColliderThatJoinsAWalkerBetweenItsMovesGoesWhereItGoes) {
    // A walker of two parts and an empty pack on its back, moved a step at a time with looks between;
    // then a box comes to the pack's place in one of three ways (the one put under it stood there, known
    // to every look, from the start), and the walker walks on: the ray along z at the pack's height meets
    // the box where the walker now stands, and no longer where it stood.
    struct Case {
        const char* how;
        void (*join)(GameObject* walker, GameObject* pack, GameObject* spare);
        bool spare = false;
    };
    const std::vector<Case> cases = {
        {"a new object under it",
         [](GameObject* walker, GameObject*, GameObject*) {
             GameObject* o = CreateObject("Crate", walker);
             o->localPosition = Vec3{0, 3, 0};
             auto* c = o->AddComponent<Collider>();
             c->shape = ColliderShape::Box;
             c->size = Vec3{1, 1, 1};
         }},
        {"a box put under it", [](GameObject* walker, GameObject*, GameObject* spare) { spare->SetParent(walker); }, true},
        {"a collider added to its pack",
         [](GameObject*, GameObject* pack, GameObject*) {
             auto* c = pack->AddComponent<Collider>();
             c->shape = ColliderShape::Box;
             c->size = Vec3{1, 1, 1};
         }},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        x += 100.0f;
        GameObject* walker = Part("Walker", nullptr, Vec3{x, 1, 10}, 0.3f, 1.0f);
        Part("Head", walker, Vec3{0, 0.7f, 0}, 0.2f);
        GameObject* pack = CreateObject("Pack", walker);
        pack->localPosition = Vec3{0, 3, 0};
        GameObject* spare = c.spare ? Box(Vec3{x + 3.0f, 4, 10}, Vec3{1, 1, 1}, "Crate") : nullptr;
        for (int step = 1; step <= 3; ++step) {
            walker->setPosition(Vec3{x + static_cast<float>(step), 1, 10});
            EXPECT_EQ(HitAlongZ(x + static_cast<float>(step), 1), walker) << c.how;
        }
        c.join(walker, pack, spare);
        GameObject* crate = HitAlongZ(x + 3.0f, 4);
        ASSERT_NE(crate, nullptr) << c.how;
        for (int step = 4; step <= 6; ++step) {
            const float at = x + static_cast<float>(step);
            walker->setPosition(Vec3{at, 1, 10});
            EXPECT_EQ(HitAlongZ(at, 4), crate) << c.how << ", step " << step;
            EXPECT_EQ(HitAlongZ(at - 1.0f, 4), nullptr) << c.how << ", step " << step;
            EXPECT_EQ(HitAlongZ(at, 1), walker) << c.how << ", step " << step;
        }
    }
}

TEST_F(CollisionWorldTest, SpacingFindsTheSoldiersNearByInTheOrderTheyCameInAnyCrowd) {
    // A row of soldiers 10 m apart, brought in from its far end; first a handful, then a crowd of eighty
    // more in a second row. Near each soldier's place spacing finds that soldier alone; between two
    // neighbours, both, the one that came first first; a soldier sent away is found at its new place only.
    float z = 0.0f;
    for (int count : {5, 80}) {
        z += 100.0f;
        std::vector<GameObject*> row(static_cast<std::size_t>(count));
        for (int i = count - 1; i >= 0; --i) row[static_cast<std::size_t>(i)] = SpawnEnemy(Vec3{10.0f * static_cast<float>(i), 0, z});
        auto found = [](Vec3 p, float reach) {
            std::vector<GameObject*> objects;
            for (Collider* c : kit::SoldiersNear(p, reach)) objects.push_back(c->gameObject());
            return objects;
        };
        for (int i = 0; i < count; i += 7) {
            const float x = 10.0f * static_cast<float>(i);
            const std::vector<GameObject*> alone{row[static_cast<std::size_t>(i)]};
            EXPECT_EQ(found(Vec3{x, 0, z}, 2.0f), alone) << count << " soldiers, at " << i;
            if (i + 1 < count) {
                const std::vector<GameObject*> pair{row[static_cast<std::size_t>(i) + 1], row[static_cast<std::size_t>(i)]};
                EXPECT_EQ(found(Vec3{x + 5.0f, 0, z}, 6.0f), pair) << count << " soldiers, after " << i;
            }
        }
        GameObject* sent = row[2];
        sent->setPosition(Vec3{-500, 0, z});
        EXPECT_EQ(found(Vec3{20, 0, z}, 2.0f), std::vector<GameObject*>{}) << count << " soldiers";
        EXPECT_EQ(found(Vec3{-500, 0, z}, 2.0f), std::vector<GameObject*>{sent}) << count << " soldiers";
    }
}

}  // namespace
}  // namespace hm::kittest
