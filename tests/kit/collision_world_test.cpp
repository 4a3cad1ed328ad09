// The collision world keeps colliders' shapes filed for fast queries: a move through the transform calls
// counts for the very next query, colliders may come and go in any number, and shapes far outside the
// arena or wider than it are found like any other.
#include <limits>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace hm::kittest
