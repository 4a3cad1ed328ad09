// The arena generator: one layout per mission number, always the same, different from mission to
// mission, in its world's look, and without a draw from the game's random source.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "platform/levels.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "scenes/Game.h"
#include "scenes/MissionArena.h"
#include "support/engine_fixture.h"

namespace hm::test {
namespace {

using arena::Layout;
using arena::Piece;

// Floats are compared exactly: the same mission number must give the same values to the last bit,
// so no tolerance is wanted.
bool SamePiece(const Piece& a, const Piece& b) {
    return a.name == b.name && a.center == b.center && a.size == b.size && a.material == b.material && a.solid == b.solid &&
           a.parent == b.parent && a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b;
}

// The counts are compared first, which keeps the indexed loops below in range. The world, the look
// and the ledge tops are not compared, so a true result says nothing about them.
bool SameLayout(const Layout& a, const Layout& b) {
    if (a.halfX != b.halfX || a.halfZ != b.halfZ || a.pieces.size() != b.pieces.size() || a.climbs.size() != b.climbs.size())
        return false;
    for (std::size_t i = 0; i < a.pieces.size(); ++i)
        if (!SamePiece(a.pieces[i], b.pieces[i])) return false;
    for (std::size_t i = 0; i < a.climbs.size(); ++i)
        if (!SamePiece(a.climbs[i].step, b.climbs[i].step) || !(a.climbs[i].zoneCenter == b.climbs[i].zoneCenter)) return false;
    return a.playerSpawns == b.playerSpawns && a.enemySpots == b.enemySpots;
}

// Solid pieces that stand in the arena (not the floor or the perimeter).
std::vector<const Piece*> Cover(const Layout& l) {
    std::vector<const Piece*> out;
    // Finding "Wall" at position 0 is a prefix test, so numbered or named wall pieces are left out
    // too.
    for (const Piece& p : l.pieces)
        if (p.solid && p.name != "Floor" && p.name.rfind("Wall", 0) != 0) out.push_back(&p);
    return out;
}

// The piece must exist, since the search result is used without a check. The reference leads into
// the layout; with a temporary layout, copy what is needed within the same expression, as the
// colour checks below do.
const Piece& Named(const Layout& l, const std::string& name) {
    return *std::find_if(l.pieces.begin(), l.pieces.end(), [&](const Piece& p) { return p.name == name; });
}

// The direction points from the sun to the ground, so y is negated to give a positive height in
// degrees: a unit direction with y = -0.5 gives asin(0.5), or 30 degrees.
float SunElevation(const Layout& l) {
    const Vec3 d = l.look.sunDirection.Normalized();
    return std::asin(-d.y) * 180.0f / 3.14159265f;
}

class ArenaLayout : public EngineFixture {};

TEST_F(ArenaLayout, EachMissionNumberAlwaysGivesTheSameArena) {
    // 50 and 51 stand on either side of the change from the first world to the second.
    for (int mission : {1, 37, 50, 51, 88, 100}) {
        SCOPED_TRACE(mission);
        EXPECT_TRUE(SameLayout(arena::Generate(mission), arena::Generate(mission)));
    }
}

TEST_F(ArenaLayout, NoTwoMissionsShareAnArena) {
    std::vector<Layout> all;
    for (int mission = 1; mission <= 100; ++mission) all.push_back(arena::Generate(mission));
    // Compares each of the 4950 pairs once. The indices start at 0, so the message adds 1 to name
    // the missions.
    for (std::size_t a = 0; a < all.size(); ++a)
        for (std::size_t b = a + 1; b < all.size(); ++b) EXPECT_FALSE(SameLayout(all[a], all[b])) << a + 1 << " and " << b + 1;
    // Missions 25 apart share their spawn point's index, not its place.
    EXPECT_FALSE(all[0].playerSpawns[0] == all[25].playerSpawns[0]);
}

TEST_F(ArenaLayout, EveryArenaHasCoverHeightAndItsPoints) {
    for (int mission = 1; mission <= 100; ++mission) {
        SCOPED_TRACE(mission);
        const Layout l = arena::Generate(mission);
        EXPECT_EQ(l.playerSpawns.size(), 25u);
        EXPECT_EQ(l.enemySpots.size(), 16u);
        EXPECT_GE(l.climbs.size(), 2u);
        std::set<std::string> kinds;
        int walkable = 0, high = 0;
        for (const Piece* p : Cover(l)) {
            // Keeps the first word of the name, so "Crate 3" counts as "Crate". A name without a
            // space is kept whole, because find then returns npos.
            kinds.insert(p->name.substr(0, p->name.find(' ')));
            // A piece's centre is at half its height, so its top is the centre plus half the size:
            // a centre at 0.5 with a height of 1 gives a top at 1.
            const float top = p->center.y + p->size.y / 2;
            if (top <= arena::kWalkableTop + 1e-4f) ++walkable;
            if (top > 2.5f) ++high;
        }
        for (const char* kind : {"Building", "Crate", "Barrier", "Ledge", "Step"}) EXPECT_TRUE(kinds.count(kind)) << kind;
        EXPECT_GT(walkable, 0) << "no low crate or pallet to step onto";
        // More than one, so at least two tall pieces are required.
        EXPECT_GT(high, 1) << "nothing tall to hide behind";
        for (const arena::Climb& c : l.climbs) {
            // The stair's lower step is one walkable step high, and its zone stands in front of it.
            EXPECT_NEAR(c.step.center.y + c.step.size.y / 2, arena::kWalkableTop, 1e-4f);
            EXPECT_LT(std::hypot(c.zoneCenter.x - c.step.center.x, c.zoneCenter.z - c.step.center.z), 2.0f);
            // The ledge must lie above twice the walkable height, so standing on the lower step is
            // not yet standing on the ledge.
            EXPECT_GT(c.ledgeTop.y, 2 * arena::kWalkableTop);
        }
    }
}

TEST_F(ArenaLayout, EachWorldHasItsOwnLook) {
    for (int mission = 1; mission <= 100; ++mission) {
        SCOPED_TRACE(mission);
        const Layout l = arena::Generate(mission);
        // Missions 1 to 50 belong to world 1 and 51 to 100 to world 2; every check of the look
        // below branches on this.
        const bool desert = mission <= 50;
        EXPECT_EQ(l.world, desert ? 1 : 2);
        EXPECT_EQ(arena::WorldOfMission(mission), l.world);
        EXPECT_EQ(Named(l, "Floor").material, desert ? Material::Sand : Material::Snow);
        if (desert) {
            EXPECT_GT(SunElevation(l), 45.0f) << "a day sun";
            EXPECT_GT(l.look.fogDistance, 140.0f);
            EXPECT_GT(l.look.sun.r + l.look.sun.g, 1.7f);
        } else {
            EXPECT_LT(SunElevation(l), 25.0f) << "a low sun at dusk";
            EXPECT_LT(l.look.fogDistance, 120.0f);
            EXPECT_GT(l.look.sun.r, l.look.sun.b + 0.4f) << "an orange sun";
            EXPECT_GT(l.look.ambient.b, l.look.ambient.r) << "cold shade";
        }
        // The materials say what each surface is made of.
        for (const Piece& p : l.pieces) {
            // Matches by prefix, so numbered pieces are checked as well.
            if (p.name.rfind("Crate", 0) == 0 || p.name.rfind("Pallet", 0) == 0) {
                EXPECT_EQ(p.material, Material::Wood) << p.name;
            }
            if (p.name.rfind("Container", 0) == 0 || p.name.rfind("Barrel", 0) == 0) {
                EXPECT_EQ(p.material, Material::Metal) << p.name;
            }
            // Matches the whole name, and one way only: a desert arena must have no such piece,
            // but a snow arena is not required to have one.
            if (p.name == "Snow") {
                EXPECT_FALSE(desert) << "snow in the desert";
            }
        }
    }
    // Sand under the feet by day is warm, snow at dusk is white.
    const Color sand = Named(arena::Generate(1), "Floor").color, snow = Named(arena::Generate(88), "Floor").color;
    EXPECT_GT(sand.r, sand.b + 0.2f);
    // The smallest channel is tested, so all three must be bright; a strong tint would fail.
    EXPECT_GT(std::min({snow.r, snow.g, snow.b}), 0.85f);
}

TEST_F(ArenaLayout, TheGamesRandomSourceIsNotDrawnFrom) {
    // Records the first two values of seed 5 and then seeds again. A single draw inside Generate
    // would make the next value the second one, and the comparison with the first would fail.
    Random::InitState(5);
    const float first = Random::Value(), second = Random::Value();
    Random::InitState(5);
    (void)arena::Generate(37);
    EXPECT_EQ(Random::Value(), first);
    RegisterGame();
    LevelService::LoadLevel("Mission 88");
    // Seeded after the load request, so that only the frame that builds the scene comes between
    // the seed and the draws.
    Random::InitState(5);
    Frames(1);  // the mission's scene is built in this frame, before anything of it has started
    EXPECT_EQ(Random::Value(), first);
    EXPECT_EQ(Random::Value(), second);
}

TEST_F(ArenaLayout, BothFormsOfAMissionNameBuildTheSameArena) {
    RegisterGame();
    // Lists path and position of each object under "World" as text, so that two scenes can be
    // compared as plain vectors, order included. Destroyed objects are skipped, since those of the
    // scene before may still be listed.
    auto positions = [&](const std::string& name) {
        SceneManager::LoadScene(name);
        Frames(1);
        std::vector<std::string> out;
        for (GameObject* o : engine::Engine::Instance().AllObjects()) {
            if (o->destroyed() || o->Path().rfind("World", 0) != 0) continue;
            const Vec3 p = o->position();
            out.push_back(o->Path() + " " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z));
        }
        return out;
    };
    const auto spaced = positions("Mission 64"), unspaced = positions("Mission64"), other = positions("Mission 65");
    // Without this, two empty lists would pass as the same arena.
    EXPECT_GT(spaced.size(), 40u);
    EXPECT_EQ(spaced, unspaced);
    // Shows that the comparison can tell arenas apart, so the equality above means something.
    EXPECT_NE(spaced, other);
}

}  // namespace
}  // namespace hm::test
