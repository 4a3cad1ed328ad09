// Each mission's arena: ground, walls, buildings, cover, crates and ledges, the 25 player spawn points
// and the enemies' arrival spots, generated from the mission's number alone (a generator of its own, so
// the game's random draws are untouched), with the look of the mission's world: a desert compound by day
// in world 1, a snowy base at dusk in world 2.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/render.h"

namespace hm::arena {

// A box of the arena. `solid` ones get a collider; the others are trim drawn on their parent.
struct Piece {
    std::string name;
    Vec3 center;  // world position
    Vec3 size;
    Color color;
    Material material = Material::Plain;
    Primitive primitive = Primitive::Cube;
    float emissive = 0.0f;  // 1: drawn at full colour whatever the light (a lamp, a lit window)
    bool solid = true;
    int parent = -1;  // index of the piece it belongs to (trim), -1: directly under "World"
};

// A ledge with a stair: the lower step is solid only once something has walked into the zone in front
// of it; the upper step and the ledge itself are pieces of the arena.
struct Climb {
    Piece step;     // switched on by the zone
    Vec3 zoneCenter;
    Vec3 zoneSize;
    Vec3 ledgeTop;  // a point on top of the ledge, reached over the stair
};

struct Look {
    Vec3 sunDirection;
    Color sun, ambient, fog, sky;
    float fogDistance = 150.0f;
};

struct Layout {
    int mission = 0;
    int world = 1;
    float halfX = 40.0f, halfZ = 40.0f;  // the floor spans -halfX..halfX and -halfZ..halfZ
    Look look;
    std::vector<Piece> pieces;
    std::vector<Climb> climbs;
    std::vector<Vec3> playerSpawns;  // 25, indexed as the spawn rule indexes them
    std::vector<Vec3> enemySpots;    // 16, four along each wall
};

inline constexpr int kPlayerSpawnCount = 25;
inline constexpr int kEnemySpotCount = 16;
// Box tops up to this height are walked onto; anything higher is a wall to a walker.
inline constexpr float kWalkableTop = 0.33f;

// The world of a mission number as the level configuration splits them (1 for anything else).
int WorldOfMission(int mission);
// The arena of mission `mission` (1..100; any other number gives a plain arena of world 1). The same
// number always gives the same layout.
Layout Generate(int mission);
Layout Generate(int mission, int world);

// Creates the arena's objects in the scene being built: "World" (its sun and pieces), and for each
// climb "ClimbLedge N" (the switched step) and "EdgeClimbZone N" (the trigger).
void Build(const Layout& layout);

}  // namespace hm::arena
