// Every mission's arena as its scene builds it: the player's spawn point of the mission, the other 24
// spawn points and every spawner group's spots stand clear of cover and are reached on foot from the
// mission's spawn point by the kit's own capsule movement; the ground before each climb zone is reached
// too, and once a body has walked into the zone the ledge behind it is reached over its stair.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "mission/LevelManager.h"
#include "mission/SpawnPoint.h"
#include "mission/SpawnerGroup.h"
#include "platform/levels.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "scenes/Game.h"
#include "scenes/MissionArena.h"
#include "support/engine_fixture.h"

namespace hm::test {
namespace {

constexpr float kRadius = 0.4f, kHeight = 1.8f;  // the player's and the soldiers' bodies
constexpr float kLattice = 0.5f;

template <class T>
T* FindComponent() {
    for (GameObject* o : engine::Engine::Instance().AllObjects())
        if (auto* c = o->GetComponent<T>()) return c;
    return nullptr;
}

// Where a walking body gets from `start`: a search over a lattice of half a metre on the ground, a
// point free when the kit's overlap query finds nothing solid where the body would be above a step's
// height. The search only finds the way; `WalkTo` then walks it with the kit's own capsule movement.
class Walk {
public:
    explicit Walk(const Vec3& start) : start_(start) {
        Visit(0, 0, -1);
        for (std::size_t next = 0; next < nodes_.size(); ++next) {
            const auto [i, k] = nodes_[next].cell;
            for (const auto& [di, dk] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                if (!index_.count({i + di, k + dk}) && Free(At(i + di, k + dk))) Visit(i + di, k + dk, static_cast<int>(next));
        }
    }

    // Walks from the start along the found way to the lattice point of `target` with MoveCapsule, then
    // onto `target` itself; whether the body ends there.
    bool WalkTo(const Vec3& target) const {
        const auto it = index_.find(CellOf(target));
        if (it == index_.end()) return false;
        std::vector<Vec3> way{target};
        for (int n = it->second; n >= 0; n = nodes_[static_cast<std::size_t>(n)].from)
            way.push_back(At(nodes_[static_cast<std::size_t>(n)].cell.first, nodes_[static_cast<std::size_t>(n)].cell.second));
        Vec3 body = start_;
        for (auto w = way.rbegin(); w != way.rend(); ++w) body = Step(body, *w);
        return std::hypot(body.x - target.x, body.z - target.z) < 0.05f && std::abs(body.y - target.y) < 0.05f;
    }
    std::size_t size() const { return nodes_.size(); }

    // One move of the kit's capsule towards `to`, with gravity.
    static Vec3 Step(const Vec3& from, const Vec3& to) {
        Vec3 delta = to - from;
        delta.y = -2.0f;
        return Physics::MoveCapsule(nullptr, from, delta, kRadius, kHeight);
    }

private:
    struct Node {
        std::pair<int, int> cell;
        int from;
    };
    static bool Free(const Vec3& p) {
        return Physics::OverlapSphere(p + Vec3{0, 0.35f + kRadius + 0.05f, 0}, kRadius + 0.05f).empty() &&
               Physics::OverlapSphere(p + Vec3{0, kHeight - kRadius, 0}, kRadius + 0.05f).empty();
    }
    Vec3 At(int i, int k) const { return Vec3{start_.x + kLattice * static_cast<float>(i), 0.0f, start_.z + kLattice * static_cast<float>(k)}; }
    std::pair<int, int> CellOf(const Vec3& p) const {
        return {static_cast<int>(std::lround((p.x - start_.x) / kLattice)), static_cast<int>(std::lround((p.z - start_.z) / kLattice))};
    }
    void Visit(int i, int k, int from) {
        if (!index_.emplace(std::pair{i, k}, static_cast<int>(nodes_.size())).second) return;
        nodes_.push_back(Node{{i, k}, from});
    }

    Vec3 start_;
    std::vector<Node> nodes_;
    std::map<std::pair<int, int>, int> index_;
};

// Walks straight from `from` to `to` in small moves of the kit's capsule; where the body ends.
Vec3 WalkStraight(Vec3 from, const Vec3& to) {
    const float length = std::hypot(to.x - from.x, to.z - from.z);
    const int moves = static_cast<int>(std::ceil(length / 0.25f));
    const Vec3 start = from;
    for (int m = 1; m <= moves; ++m) from = Walk::Step(from, start + (to - start) * (static_cast<float>(m) / static_cast<float>(moves)));
    return from;
}

// Solid scenery where a standing body would be.
std::vector<std::string> CoverAt(const Vec3& at) {
    std::vector<std::string> found;
    for (float h : {0.7f, 1.3f})
        for (Collider* c : Physics::OverlapSphere(at + Vec3{0, h, 0}, kRadius + 0.15f)) found.push_back(c->gameObject()->Path());
    return found;
}

class ArenaReach : public EngineFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGame();
    }
};

TEST_P(ArenaReach, EverySpawnAndSpotIsClearAndReachedOnFoot) {
    for (int mission = GetParam(); mission < GetParam() + 10; ++mission) {
        const std::string level = "Mission " + std::to_string(mission);
        SCOPED_TRACE(level);
        LevelService::LoadLevel(level);
        Frames(1);  // the scene is built; nothing has started, so no player or soldier stands in the way
        ASSERT_EQ(SceneManager::ActiveSceneName(), level);
        ASSERT_EQ(FindWithTag("Player"), nullptr);

        auto* spawn = FindComponent<SpawnPoint>();
        ASSERT_NE(spawn, nullptr);
        ASSERT_EQ(spawn->spawnLocations.size(), 25u);
        const Vec3 start = spawn->spawnLocations[static_cast<std::size_t>(SpawnPoint::MissionSpawnIndex(level))]->position();
        std::vector<Vec3> places;
        for (GameObject* p : spawn->spawnLocations) places.push_back(p->position());
        auto* lm = FindComponent<LevelManager>();
        ASSERT_EQ(lm->EnemySpawner.size(), 15u);
        for (GameObject* g : lm->EnemySpawner) {
            const auto& spots = g->GetComponent<SpawnerGroup>()->spawnSpots;
            ASSERT_GE(spots.size(), 8u);
            for (GameObject* s : spots) places.push_back(s->position());
        }

        // Spawner groups share spots: each place once.
        std::sort(places.begin(), places.end(), [](const Vec3& a, const Vec3& b) { return std::tie(a.x, a.z) < std::tie(b.x, b.z); });
        places.erase(std::unique(places.begin(), places.end()), places.end());
        for (const Vec3& at : places) {
            EXPECT_EQ(CoverAt(at), std::vector<std::string>{}) << "at " << at.x << ", " << at.z;
            EXPECT_NEAR(at.y, 0.0f, 1e-4f);
        }
        const Walk walk(start);
        ASSERT_GT(walk.size(), 1000u) << "the search went nowhere";
        for (const Vec3& at : places) EXPECT_TRUE(walk.WalkTo(at)) << "at " << at.x << ", " << at.z;

        // The ledges: the ground in front of each stair is reached; walking over the stair ends on the
        // ledge only once a body has been in the zone and the lower step is solid.
        const arena::Layout layout = arena::Generate(mission);
        ASSERT_GE(layout.climbs.size(), 2u);
        GameObject* body = CreateObject("Probe");
        auto* capsule = body->AddComponent<Collider>();
        capsule->shape = ColliderShape::Capsule;
        capsule->radius = kRadius;
        capsule->height = kHeight;
        body->SetActive(false);
        for (const arena::Climb& c : layout.climbs) {
            SCOPED_TRACE(c.step.name);
            const Vec3 front{c.zoneCenter.x, 0.0f, c.zoneCenter.z};
            const Vec3 lattice = start + Vec3{std::round((front.x - start.x) / kLattice) * kLattice, 0.0f,
                                              std::round((front.z - start.z) / kLattice) * kLattice};
            ASSERT_TRUE(walk.WalkTo(lattice));
            Collider* step = FindByPath(c.step.name)->GetComponent<Collider>();
            ASSERT_FALSE(step->enabled());
            EXPECT_LT(WalkStraight(lattice, c.ledgeTop).y, 0.5f) << "on the ledge without the step";
            body->SetActive(true);
            Physics::MoveCapsule(body, lattice, front - lattice, kRadius, kHeight);
            body->SetActive(false);
            ASSERT_TRUE(step->enabled()) << "the zone did not switch the step on";
            const Vec3 top = WalkStraight(lattice, c.ledgeTop);
            EXPECT_NEAR(top.y, c.ledgeTop.y, 0.02f);
            EXPECT_LT(std::hypot(top.x - c.ledgeTop.x, top.z - c.ledgeTop.z), 0.05f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Missions, ArenaReach, ::testing::Values(1, 11, 21, 31, 41, 51, 61, 71, 81, 91),
                         [](const auto& info) {
                             return "From" + std::to_string(info.param) + "To" + std::to_string(info.param + 9);
                         });

}  // namespace
}  // namespace hm::test
