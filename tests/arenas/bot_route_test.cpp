// The autoplay bot's way round cover: straight at the target when nothing stands between, round a wall
// when one does (a body walking the way with the kit's movement gets there), and straight on when no way
// exists at all.
#include <cmath>
#include <string>

#include "app/Autoplay.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"

namespace hm::test {
namespace {

GameObject* Box(const std::string& name, Vec3 center, Vec3 size) {
    GameObject* o = CreateObject(name);
    o->localPosition = center;
    auto* c = o->AddComponent<Collider>();
    c->size = size;
    return o;
}

class BotRouteTest : public EngineFixture {
protected:
    // A floor 40 m a side, the walker at the middle and the given walls.
    void Arena(const std::vector<std::pair<Vec3, Vec3>>& walls) {
        Load("Route", [this, walls] {
            Box("Floor", Vec3{0, -0.5f, 0}, Vec3{40, 1, 40});
            for (const auto& [center, size] : walls) Box("Wall", center, size);
            walker_ = CreateObject("Walker");
            auto* body = walker_->AddComponent<Collider>();
            body->shape = ColliderShape::Capsule;
            body->radius = 0.4f;
            body->height = 1.8f;
        });
    }
    // Walks along the route from `from` towards `to` for at most `seconds` at 6 m/s; where it ends.
    Vec3 Follow(Vec3 from, const Vec3& to, float seconds) {
        app::BotRoute route;
        for (int f = 0; f < static_cast<int>(seconds * 60) && std::hypot(to.x - from.x, to.z - from.z) > 0.8f; ++f) {
            const Vec3 next = route.Towards(from, to, walker_);
            Vec3 d{next.x - from.x, 0, next.z - from.z};
            d = d.Normalized() * (6.0f / 60.0f);
            d.y = -0.1f;
            from = Physics::MoveCapsule(walker_, from, d, 0.4f, 1.8f);
        }
        return from;
    }
    GameObject* walker_ = nullptr;
};

TEST_F(BotRouteTest, GoesStraightWhenTheLineIsClear) {
    Arena({{Vec3{10, 1.5f, 0}, Vec3{1, 3, 6}}});
    app::BotRoute route;
    const Vec3 target{0, 0, 12};
    EXPECT_EQ(route.Towards(Vec3{0, 0, 0}, target, walker_), target);
}

TEST_F(BotRouteTest, GoesRoundAWallThatStandsBetween) {
    // A wall 16 m wide across the way; low pallets (walkable) do not count as walls.
    Arena({{Vec3{2, 1.5f, 5}, Vec3{16, 3, 1}}, {Vec3{0, 0.15f, 2}, Vec3{3, 0.3f, 1}}});
    app::BotRoute route;
    const Vec3 target{0, 0, 12};
    const Vec3 first = route.Towards(Vec3{0, 0, 0}, target, walker_);
    EXPECT_NE(first, target);
    EXPECT_LT(first.x, 0.0f) << "the short way is round the wall's nearer end, at -6";
    const Vec3 end = Follow(Vec3{0, 0, 0}, target, 10.0f);
    EXPECT_LT(std::hypot(end.x - target.x, end.z - target.z), 0.8f) << "ended at " << end.x << ", " << end.z;
}

TEST_F(BotRouteTest, WalksStraightOnWhenNoWayExists) {
    // The target stands in a closed pen.
    Arena({{Vec3{0, 1.5f, 8}, Vec3{8, 3, 1}}, {Vec3{0, 1.5f, 16}, Vec3{8, 3, 1}}, {Vec3{-4, 1.5f, 12}, Vec3{1, 3, 9}},
           {Vec3{4, 1.5f, 12}, Vec3{1, 3, 9}}});
    app::BotRoute route;
    const Vec3 target{0, 0, 12};
    EXPECT_EQ(route.Towards(Vec3{0, 0, 0}, target, walker_), target);
}

}  // namespace
}  // namespace hm::test
