// A body's parts that hang off its top-level object (an arm held out, a head, a hand on a turned and
// stretched forearm) block rays, are found by overlap tests and stop walkers exactly where they stand
// after every move and turn of the body: right after it, after several moves with no query between, and
// after queries that passed far from the body.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit/kit_fixture.h"

namespace hm::kittest {
namespace {

class CollisionMovedPartsTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Arena();
    }
};

struct Rig {
    const char* name;
    Vec3 bodyScale;
    Vec3 jointAt, jointTurn, jointScale;  // an object between the body and the part
    Vec3 partAt;
    float radius, height;  // height 0: a sphere
};

struct Move {
    Vec3 turn, at;
};

// Where a part's shape stands now, as the engine places its object.
Vec3 CentreOf(const GameObject* part) { return part->position() + part->GetComponent<Collider>()->center; }

// The unit direction across the line from the body's axis to the point, over the ground.
Vec3 Across(const GameObject* body, const Vec3& p) {
    const Vec3 out{p.x - body->position().x, 0.0f, p.z - body->position().z};
    const float l = out.Length();
    return Vec3{-out.z / l, 0.0f, out.x / l};
}

TEST_F(CollisionMovedPartsTest, APartThatHangsOffItsBodyIsMetWhereItStandsAfterEveryMove) {
    const Rig rigs[] = {
        {"arm held out", {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0.9f, 1.3f, 0}, 0.1f, 0},
        {"head on a big body", {1.5f, 1.5f, 1.5f}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 1.2f, 0.7f}, 0.2f, 0},
        {"hand on a turned, stretched forearm", {1, 1, 1}, {0.3f, 1.3f, 0}, {0, 0, -30}, {2, 1, 1}, {0.5f, 0, 0}, 0.08f, 0.4f},
        {"limb on a flattened body", {2.5f, 0.5f, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0.6f, 2.0f, 0}, 0.11f, 0.6f},
    };
    const Move moves[] = {
        {{0, 37, 0}, {10, 0, 20}},    {{0, 215, 0}, {14, 0, 23}}, {{25, 90, 10}, {40, 0, 40}},
        {{0, 300, 0}, {41, 0, 40.5f}}, {{-40, 10, 0}, {-20, 0, 5}}, {{0, 123, 0}, {-21, 0, 7}},
    };
    for (const Rig& rig : rigs) {
        SCOPED_TRACE(rig.name);
        GameObject* body = CreateObject(std::string("Body: ") + rig.name);
        body->setPosition(Vec3{0, 0, 0});
        auto* torso = body->AddComponent<Collider>();
        torso->shape = ColliderShape::Capsule;
        torso->radius = 0.3f;
        torso->height = 1.8f;
        torso->center = Vec3{0, 0.9f, 0};
        body->localScale = rig.bodyScale;
        GameObject* joint = CreateObject("Joint", body);
        joint->localPosition = rig.jointAt;
        joint->localEulerAngles = rig.jointTurn;
        joint->localScale = rig.jointScale;
        GameObject* part = CreateObject("Part", joint);
        part->localPosition = rig.partAt;
        auto* shape = part->AddComponent<Collider>();
        shape->shape = rig.height > 0 ? ColliderShape::Capsule : ColliderShape::Sphere;
        shape->radius = rig.radius;
        shape->height = rig.height;
        body->setPosition(Vec3{0, 0, 0});  // told of its parts' places
        RaycastHit hit;
        Vec3 was = CentreOf(part);
        for (std::size_t m = 0; m < std::size(moves); ++m) {
            SCOPED_TRACE("move " + std::to_string(m));
            body->setEulerAngles(moves[m].turn);
            body->setPosition(moves[m].at);
            if (m % 3 == 1) continue;  // the next move follows with no query between
            if (m % 3 == 2) {  // a query far away first
                EXPECT_FALSE(Physics::Raycast(Vec3{500, 1, 500}, Vec3{0, 0, 1}, 10, hit));
            }
            const Vec3 c = CentreOf(part), across = Across(body, c);
            ASSERT_GT(Distance(Vec3{c.x, 0, c.z}, Vec3{body->position().x, 0, body->position().z}), 0.75f);
            // Across the part at its middle: met at its side, and by a line just beside it not at all.
            ASSERT_TRUE(Physics::Raycast(c - across * 6.0f, across, 12.0f, hit));
            EXPECT_EQ(hit.collider, shape);
            EXPECT_NEAR(hit.distance, 6.0f - rig.radius, 1e-3f);
            const Vec3 out{c.x - body->position().x, 0.0f, c.z - body->position().z};
            const Vec3 beside = c + out.Normalized() * (rig.radius + 0.05f);
            EXPECT_TRUE(Physics::LineOfSight(beside - across * 6.0f, beside + across * 6.0f));
            // Where it stood before stands empty (unless the part stands there still).
            if (Distance(was, c) > 2.0f * rig.radius + 0.2f) {
                EXPECT_TRUE(Physics::OverlapSphere(was, 0.01f).empty());
                EXPECT_TRUE(Physics::LineOfSight(was - Across(body, was) * 6.0f, was + Across(body, was) * 6.0f));
            }
            // Found by an overlap at its middle, and a walker coming across stops at it.
            const std::vector<Collider*> found = Physics::OverlapSphere(c, 0.01f);
            EXPECT_EQ(found, std::vector<Collider*>{shape});
            const Vec3 walked = Physics::MoveCapsule(nullptr, Vec3{c.x, c.y - 0.9f, c.z} - across * 3.0f, across * 2.9f, 0.3f, 1.8f);
            EXPECT_NEAR(Distance(Vec3{walked.x, 0, walked.z}, Vec3{c.x, 0, c.z}), rig.radius + 0.3f, 1e-3f);
            was = c;
        }
        Destroy(body);
        Frames(1);
    }
}

}  // namespace
}  // namespace hm::kittest
