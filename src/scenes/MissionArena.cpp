// The mission arenas. A layout is drawn from the mission's number with a generator of its own: the
// perimeter, the 25 player spawn points on a loose grid round the middle, four enemy arrival spots along
// each wall, then buildings, ledges with their climbing stairs, containers, barriers, crate stacks,
// pillars, pallets and barrels, each tried at a few places. A piece is kept only where it leaves room
// round every spawn point and spot, keeps out of the view ahead of the mission's own spawn point, and
// leaves every spawn point, spot and stair reachable on foot from the first spawn point (a flood fill
// over a walker's grid); otherwise it is dropped. Trim (roofs, windows, doors, snow, lamps) has no
// collider.
#include "scenes/MissionArena.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <numbers>

#include "mission/EdgeClimbTriggerActivate.h"
#include "mission/MissionTable.h"
#include "platform/levels.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace hm::arena {

namespace {

// SplitMix64: small, and the same sequence on every platform.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : state_(seed) {}
    // Each call moves the state on, so the order of draws is part of a layout: an extra or missing
    // draw anywhere changes everything generated after it for that mission.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 24 bits and divides by 2^24. A float holds each such value exactly, so the
    // result can be 0 but stays below 1.
    float Unit() { return static_cast<float>(Next() >> 40) / 16777216.0f; }
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    // Both ends are included: Int(2, 4) takes Next() % 3 and gives 2, 3 or 4. `lo` must not exceed
    // `hi`, since a span of zero would divide by zero.
    int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }
    // Spends one draw whatever `p` is, so changing a probability leaves this call's own share of
    // the sequence as it was.
    bool Chance(float p) { return Unit() < p; }
    template <class T, std::size_t N>
    const T& Pick(const std::array<T, N>& options) {
        return options[Next() % N];
    }

private:
    std::uint64_t state_;
};

// A footprint on the ground.
struct Area {
    // The corners must be ordered, x0 <= x1 and z0 <= z1; Overlaps and Distance give wrong answers
    // otherwise.
    float x0, z0, x1, z1;
    Area Grown(float by) const { return {x0 - by, z0 - by, x1 + by, z1 + by}; }
    // The comparisons are strict, so two footprints that merely share an edge do not overlap.
    bool Overlaps(const Area& o) const { return x0 < o.x1 && o.x0 < x1 && z0 < o.z1 && o.z0 < z1; }
    // Zero inside the box, otherwise the straight distance to its nearest point. For a box from 0
    // to 2 on both axes, the point (5, 6) has dx = 3 and dz = 4, so it is 5 away.
    float Distance(float x, float z) const {
        const float dx = std::max({x0 - x, 0.0f, x - x1});
        const float dz = std::max({z0 - z, 0.0f, z - z1});
        return std::sqrt(dx * dx + dz * dz);
    }
    // The bounding box of both, which also takes in ground that belongs to neither when they are
    // not aligned.
    Area Union(const Area& o) const {
        return {std::min(x0, o.x0), std::min(z0, o.z0), std::max(x1, o.x1), std::max(z1, o.z1)};
    }
};

// Height is ignored, which is why callers that have no use for it pass a size with y = 0.
Area AreaOf(const Vec3& center, const Vec3& size) {
    return {center.x - size.x / 2, center.z - size.z / 2, center.x + size.x / 2, center.z + size.z / 2};
}

// Where a walker of the kit's size can stand: cells of half a metre, a cell free when its centre keeps
// more than a body's radius (with a margin) from every wall footprint. Moves go to the four neighbours,
// along which the nearest point of a box is always at one end, so a free path is a walkable one.
class WalkGrid {
public:
    static constexpr float kCell = 0.5f;
    static constexpr float kClearance = 0.55f;  // the kit's bodies are 0.4 across the middle

    // The arena's half sizes are whole numbers, so the cells fit exactly: halfX = 40 gives 160
    // columns. Members are initialised in declaration order, so nx_ and nz_ must stay declared
    // before walls_, whose size comes from them.
    WalkGrid(float halfX, float halfZ)
        : halfX_(halfX), halfZ_(halfZ), nx_(static_cast<int>(2 * halfX / kCell)), nz_(static_cast<int>(2 * halfZ / kCell)),
          walls_(static_cast<std::size_t>(nx_ * nz_), 0) {
        // The perimeter's own margin.
        for (int i = 0; i < nx_; ++i)
            for (int k = 0; k < nz_; ++k) {
                const float x = CellX(i), z = CellZ(k);
                // The outermost cell centres lie 0.25 from the wall and are blocked; the next
                // ones, at 0.75, are free. This count is not taken off again, so the rim stays
                // closed.
                if (halfX - std::abs(x) < kClearance || halfZ - std::abs(z) < kClearance) ++walls_[Index(i, k)];
            }
    }

    // Each cell holds the number of walls that block it, not a flag. Taking one wall away with
    // sign -1 therefore leaves a cell blocked if a neighbour or the rim covers it too. A removal
    // must pass exactly the footprint that was added, or the counts drift.
    void Add(const Area& a, int sign) {
        const Area g = a.Grown(kClearance);
        // The grown box merely bounds the cells to look at, clamped to the grid; the distance test
        // below decides, and so rounds off the corners.
        for (int i = std::max(0, Column(g.x0)); i <= std::min(nx_ - 1, Column(g.x1)); ++i)
            for (int k = std::max(0, Row(g.z0)); k <= std::min(nz_ - 1, Row(g.z1)); ++k)
                if (a.Distance(CellX(i), CellZ(k)) < kClearance) walls_[Index(i, k)] = static_cast<std::uint16_t>(walls_[Index(i, k)] + sign);
    }

    // Whether a wall footprint `a` would come near anything already blocked: only then can it cut a way
    // off (a lone box in the open leaves a way round it).
    bool Touches(const Area& a) const {
        // Looks one cell further than Add blocks, so that a gap too narrow for a free cell between
        // two walls is noticed. It has to run before the wall itself is added, or it would find
        // its own cells.
        const Area g = a.Grown(kClearance + kCell);
        for (int i = std::max(0, Column(g.x0)); i <= std::min(nx_ - 1, Column(g.x1)); ++i)
            for (int k = std::max(0, Row(g.z0)); k <= std::min(nz_ - 1, Row(g.z1)); ++k)
                if (walls_[Index(i, k)] && a.Distance(CellX(i), CellZ(k)) < kClearance + kCell) return true;
        return false;
    }

    // Whether every target is reached on foot from `from`.
    bool Connects(const Vec3& from, const std::vector<Vec3>& targets) const {
        // A breadth-first flood fill from the start cell over free cells; the targets are looked
        // up in its result, so one fill answers for all of them.
        std::vector<std::uint8_t> seen(walls_.size(), 0);
        const int start = IndexOf(from);
        // A start outside the grid or inside a wall reaches nothing, not even itself.
        if (start < 0 || walls_[static_cast<std::size_t>(start)]) return false;
        std::deque<int> open{start};
        seen[static_cast<std::size_t>(start)] = 1;
        while (!open.empty()) {
            const int c = open.front();
            open.pop_front();
            // Undoes Index: c = i * nz_ + k, so with nz_ = 160 the cell 325 is column 2, row 5.
            const int i = c / nz_, k = c % nz_;
            const std::array<std::array<int, 2>, 4> steps{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
            for (const auto& s : steps) {
                const int ni = i + s[0], nk = k + s[1];
                if (ni < 0 || nk < 0 || ni >= nx_ || nk >= nz_) continue;
                const std::size_t n = Index(ni, nk);
                if (seen[n] || walls_[n]) continue;
                // Marked when queued, not when taken out, so a cell enters the queue at most once.
                seen[n] = 1;
                open.push_back(static_cast<int>(n));
            }
        }
        return std::all_of(targets.begin(), targets.end(), [&](const Vec3& t) {
            const int c = IndexOf(t);
            // A target inside a wall's clearance fails as well, because the fill does not enter
            // blocked cells.
            return c >= 0 && seen[static_cast<std::size_t>(c)];
        });
    }

private:
    float CellX(int i) const { return -halfX_ + (static_cast<float>(i) + 0.5f) * kCell; }
    float CellZ(int k) const { return -halfZ_ + (static_cast<float>(k) + 0.5f) * kCell; }
    // floor matters just outside the grid: a plain cast would round -0.4 to column 0 and take the
    // point for an inside one, where floor gives -1.
    int Column(float x) const { return static_cast<int>(std::floor((x + halfX_) / kCell)); }
    int Row(float z) const { return static_cast<int>(std::floor((z + halfZ_) / kCell)); }
    std::size_t Index(int i, int k) const { return static_cast<std::size_t>(i * nz_ + k); }
    // Gives -1 for a point outside the grid; callers must test for it before using it as an index.
    int IndexOf(const Vec3& p) const {
        const int i = Column(p.x), k = Row(p.z);
        return i < 0 || k < 0 || i >= nx_ || k >= nz_ ? -1 : static_cast<int>(Index(i, k));
    }

    float halfX_, halfZ_;
    int nx_, nz_;
    std::vector<std::uint16_t> walls_;
};

// ---------------------------------------------------------------------------------------------------
// The two worlds' looks

struct Palette {
    // Where a field is an array, the generator picks one entry per piece, or one for all four
    // walls. `snow` does more than colour: it also selects materials, counts, lamps, snow caps and
    // the light.
    Color floor, road;
    std::array<Color, 3> wall;
    Color wallCap, berm;
    std::array<Color, 3> building;
    Material buildingMaterial;
    Color roof, window, door;
    std::array<Color, 3> container;
    Color barrier;
    Material barrierMaterial;
    std::array<Color, 2> crate;
    Color pillar, pallet, ledge;
    std::array<Color, 3> barrel;
    bool snow;
};

constexpr Color kSnowWhite{0.90f, 0.93f, 0.97f, 1.0f};
constexpr Color kLampLight{1.0f, 0.86f, 0.55f, 1.0f};

constexpr Palette kDesert{
    .floor = {0.72f, 0.60f, 0.43f, 1.0f},
    .road = {0.60f, 0.50f, 0.37f, 1.0f},
    .wall = {{{0.74f, 0.66f, 0.54f, 1.0f}, {0.84f, 0.80f, 0.72f, 1.0f}, {0.64f, 0.61f, 0.56f, 1.0f}}},
    .wallCap = {0.60f, 0.53f, 0.44f, 1.0f},
    .berm = {0.78f, 0.64f, 0.44f, 1.0f},
    .building = {{{0.82f, 0.70f, 0.54f, 1.0f}, {0.74f, 0.63f, 0.50f, 1.0f}, {0.86f, 0.78f, 0.64f, 1.0f}}},
    .buildingMaterial = Material::Concrete,
    .roof = {0.62f, 0.54f, 0.44f, 1.0f},
    .window = {0.10f, 0.09f, 0.08f, 1.0f},
    .door = {0.42f, 0.27f, 0.14f, 1.0f},
    .container = {{{0.62f, 0.28f, 0.16f, 1.0f}, {0.42f, 0.44f, 0.26f, 1.0f}, {0.22f, 0.36f, 0.52f, 1.0f}}},
    .barrier = {0.66f, 0.58f, 0.40f, 1.0f},
    .barrierMaterial = Material::Sand,
    .crate = {{{0.58f, 0.40f, 0.21f, 1.0f}, {0.66f, 0.48f, 0.27f, 1.0f}}},
    .pillar = {0.70f, 0.66f, 0.58f, 1.0f},
    .pallet = {0.62f, 0.46f, 0.28f, 1.0f},
    .ledge = {0.68f, 0.62f, 0.54f, 1.0f},
    .barrel = {{{0.60f, 0.22f, 0.14f, 1.0f}, {0.30f, 0.38f, 0.30f, 1.0f}, {0.70f, 0.58f, 0.20f, 1.0f}}},
    .snow = false,
};

constexpr Palette kSnowBase{
    .floor = {0.94f, 0.96f, 1.0f, 1.0f},
    .road = {0.62f, 0.64f, 0.68f, 1.0f},
    .wall = {{{0.50f, 0.53f, 0.57f, 1.0f}, {0.34f, 0.38f, 0.42f, 1.0f}, {0.40f, 0.45f, 0.42f, 1.0f}}},
    .wallCap = kSnowWhite,
    .berm = {0.82f, 0.86f, 0.92f, 1.0f},
    .building = {{{0.36f, 0.42f, 0.48f, 1.0f}, {0.30f, 0.37f, 0.34f, 1.0f}, {0.48f, 0.48f, 0.52f, 1.0f}}},
    .buildingMaterial = Material::Metal,
    .roof = kSnowWhite,
    .window = {0.95f, 0.78f, 0.45f, 1.0f},
    .door = {0.22f, 0.24f, 0.27f, 1.0f},
    .container = {{{0.56f, 0.20f, 0.16f, 1.0f}, {0.20f, 0.30f, 0.42f, 1.0f}, {0.58f, 0.52f, 0.22f, 1.0f}}},
    .barrier = {0.58f, 0.60f, 0.62f, 1.0f},
    .barrierMaterial = Material::Concrete,
    .crate = {{{0.44f, 0.32f, 0.21f, 1.0f}, {0.38f, 0.30f, 0.22f, 1.0f}}},
    .pillar = {0.46f, 0.48f, 0.52f, 1.0f},
    .pallet = {0.40f, 0.31f, 0.22f, 1.0f},
    .ledge = {0.52f, 0.55f, 0.58f, 1.0f},
    .barrel = {{{0.20f, 0.34f, 0.26f, 1.0f}, {0.56f, 0.22f, 0.16f, 1.0f}, {0.26f, 0.30f, 0.40f, 1.0f}}},
    .snow = true,
};

// Scales the brightness and keeps alpha. The clamp is needed for bright colours: the snow floor's
// blue of 1.0 times 1.04 stays 1.0.
Color Tinted(Color c, float by) {
    return Color{std::clamp(c.r * by, 0.0f, 1.0f), std::clamp(c.g * by, 0.0f, 1.0f), std::clamp(c.b * by, 0.0f, 1.0f), c.a};
}

// A sun at `elevation` degrees above the horizon, from the compass direction `azimuth` (degrees).
Vec3 SunFrom(float azimuth, float elevation) {
    // The vector is the way the light travels, from the sun down to the ground, hence the minus
    // signs. It has length 1. Azimuth 90 with elevation 30 gives about (-0.87, -0.5, 0): the sun
    // stands on the +x side and shines towards -x.
    constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
    const float ce = std::cos(elevation * kDeg);
    return Vec3{-ce * std::sin(azimuth * kDeg), -std::sin(elevation * kDeg), -ce * std::cos(azimuth * kDeg)};
}

// Both branches make three draws, so the choice of world does not shift the sequence at this
// point.
Look LookOf(bool snow, Dice& dice) {
    Look l;
    if (!snow) {  // a clear desert day: a high, warm sun and a pale haze
        l.sunDirection = SunFrom(dice.Range(0.0f, 360.0f), dice.Range(50.0f, 68.0f));
        l.sun = Color{0.95f, 0.88f, 0.74f, 1.0f};
        l.ambient = Color{0.42f, 0.41f, 0.40f, 1.0f};
        l.fog = Color{0.74f, 0.79f, 0.86f, 1.0f};
        l.sky = Color{0.42f, 0.62f, 0.90f, 1.0f};
        l.fogDistance = dice.Range(150.0f, 190.0f);
    } else {  // dusk over the snow: a low orange sun, blue shade and a violet fog close in
        l.sunDirection = SunFrom(dice.Range(0.0f, 360.0f), dice.Range(12.0f, 22.0f));
        l.sun = Color{1.0f, 0.62f, 0.42f, 1.0f};
        l.ambient = Color{0.50f, 0.54f, 0.70f, 1.0f};
        l.fog = Color{0.64f, 0.56f, 0.64f, 1.0f};
        l.sky = Color{0.20f, 0.24f, 0.48f, 1.0f};
        l.fogDistance = dice.Range(90.0f, 115.0f);
    }
    return l;
}

// ---------------------------------------------------------------------------------------------------
// The generator

constexpr float kSpawnRoom = 2.0f;     // nothing stands nearer a spawn point or spot than this
constexpr float kLedgeTop = 0.99f;     // three steps of 0.33: ground, stair, upper stair, ledge
constexpr float kWallMargin = 3.0f;    // the way round inside the perimeter stays open for big pieces

// Builds one Layout by trial: each Try method draws a random piece, asks Free whether the ground
// is open and Take whether the arena stays connected, and adds pieces once both agree. Its object
// serves for a single Run, which moves the layout out.
class Generator {
public:
    // The seed depends on the mission alone, so both worlds start from the same sequence and get
    // the same arena size for a mission. Multiplying by a large odd number sets the seeds of
    // neighbouring missions far apart.
    Generator(int mission, int world)
        : dice_(0x48756E647265644Dull ^ (static_cast<std::uint64_t>(mission + 1000) * 0x9E3779B97F4A7C15ull)),
          pal_(world == 2 ? kSnowBase : kDesert) {
        layout_.mission = mission;
        // Anything but 2 counts as world 1, matching the palette choice above.
        layout_.world = world == 2 ? 2 : 1;
        layout_.halfX = std::round(dice_.Range(34.0f, 44.0f));
        layout_.halfZ = std::round(dice_.Range(34.0f, 44.0f));
        layout_.look = LookOf(pal_.snow, dice_);
        // The grid is optional because its size is known only now, after the half sizes are drawn.
        grid_.emplace(layout_.halfX, layout_.halfZ);
        // Missions in the table take the spawn points in turn and wrap round: with 25 points,
        // mission 1 has index 0, mission 25 has 24 and a mission 26 would have 0 again. A number
        // outside the table uses the first point.
        ownSpawn_ = mission >= 1 && mission <= MissionTable::kMissionCount ? (mission - 1) % kPlayerSpawnCount : 0;
    }

    Layout Run() {
        Perimeter();
        // Must come before the first Try method: Free reads the reserved points and the view, and
        // Take floods from the first spawn point.
        Spawns();
        Roads();
        // The large pieces go first, while there is still open ground for them; the small ones
        // fill what is left.
        Repeat(dice_.Int(2, 4), 60, [this] { return TryBuilding(); });
        const int ledges = 2 + (dice_.Chance(0.5f) ? 1 : 0);
        // Unlike Repeat, this shares its 80 attempts among all ledges and counts the finished
        // climbs, so an arena can end up with fewer than `ledges`.
        for (int i = 0; i < 80 && static_cast<int>(layout_.climbs.size()) < ledges; ++i) TryLedge();
        Repeat(dice_.Int(pal_.snow ? 2 : 1, pal_.snow ? 5 : 3), 20, [this] { return TryContainer(); });
        Repeat(dice_.Int(4, 7), 20, [this] { return TryBarrier(); });
        Repeat(dice_.Int(6, 10), 20, [this] { return TryCrates(); });
        Repeat(dice_.Int(0, 3), 20, [this] { return TryPillar(); });
        Repeat(dice_.Int(2, 5), 20, [this] { return TryPallet(); });
        Repeat(dice_.Int(1, 3), 20, [this] { return TryBarrels(); });
        Surroundings();
        return std::move(layout_);
    }

private:
    template <class Fn>
    void Repeat(int count, int attemptsEach, Fn&& attempt) {
        // `count` is an upper limit: a piece that fails all its attempts is skipped without a
        // word. Failed attempts still use up draws.
        for (int n = 0; n < count; ++n)
            for (int a = 0; a < attemptsEach; ++a)
                if (attempt()) break;
    }

    // Returns the piece's index, which callers pass as `parent` for its trim. A parent is
    // therefore always earlier in the list than its children, and Build relies on that order.
    int Add(std::string name, Vec3 center, Vec3 size, Color color, Material material, bool solid = true, int parent = -1,
            Primitive primitive = Primitive::Cube, float emissive = 0.0f) {
        Piece p;
        p.name = std::move(name);
        p.center = center;
        p.size = size;
        p.color = color;
        p.material = material;
        p.primitive = primitive;
        p.solid = solid;
        p.parent = parent;
        p.emissive = emissive;
        layout_.pieces.push_back(std::move(p));
        return static_cast<int>(layout_.pieces.size()) - 1;
    }

    // A new kind starts from 0, so its first name ends in 1. Calling this only once a piece is
    // accepted keeps the numbers free of gaps.
    std::string Numbered(const std::string& kind) { return kind + " " + std::to_string(++counts_[kind]); }

    // A snow cap on a solid piece in world 2.
    void SnowOn(int piece, float thickness = 0.12f) {
        if (!pal_.snow) return;
        const Piece& p = layout_.pieces[static_cast<std::size_t>(piece)];
        // The cap rests on the top face: on a crate of size 1 centred at 0.5, a cap 0.08 thick is
        // centred at 0.5 + 0.5 + 0.04 = 1.04.
        const Vec3 at{p.center.x, p.center.y + p.size.y / 2 + thickness / 2, p.center.z};
        // `p` refers into the list that Add appends to, and growth can move the list, so `p` must
        // not be used after this call. The arguments are worked out before that happens.
        Add("Snow", at, Vec3{p.size.x + 0.08f, thickness, p.size.z + 0.08f}, kSnowWhite, Material::Snow, false, piece);
    }

    // Whether `area` (with `gap` round it) is free: inside the walls by `margin`, clear of every spawn
    // point and spot, of the view ahead of the mission's own spawn point and of every earlier footprint.
    bool Free(const Area& area, float gap, float margin) const {
        // The margin is measured from the inner wall faces: halfX = 40 with margin 3 lets a
        // footprint reach 37.
        const float hx = layout_.halfX - margin, hz = layout_.halfZ - margin;
        if (area.x0 < -hx || area.x1 > hx || area.z0 < -hz || area.z1 > hz) return false;
        for (const Vec3& s : reserved_)
            if (area.Distance(s.x, s.z) < kSpawnRoom) return false;
        // The view is tested without the gap, so a piece may stand right at its edge.
        if (area.Overlaps(view_)) return false;
        // Just the new footprint is grown, so the distance between two pieces is set by the `gap`
        // of the one placed later.
        const Area grown = area.Grown(gap);
        return std::none_of(taken_.begin(), taken_.end(), [&](const Area& t) { return grown.Overlaps(t); });
    }

    // Takes the footprint `area` whose walls (to a walker) are `walls`, unless that cuts a spawn point,
    // spot or stair off from the first spawn point (then nothing changes).
    bool Take(const Area& area, const std::vector<Area>& walls, const std::vector<Vec3>& newTargets = {}) {
        // Asked before the walls go into the grid, see Touches. Callers run Free first, so a wall
        // does not land on a spawn point or spot, and the flood fill can be left out when nothing
        // blocked is near.
        const bool near = std::any_of(walls.begin(), walls.end(), [&](const Area& w) { return grid_->Touches(w); });
        for (const Area& w : walls) grid_->Add(w, +1);
        std::vector<Vec3> targets = targets_;
        targets.insert(targets.end(), newTargets.begin(), newTargets.end());
        // New targets force the fill even in the open, since their own reachability has not been
        // shown yet. It includes all earlier targets, so a later piece cannot close off an earlier
        // stair.
        if ((near || !newTargets.empty()) && !grid_->Connects(layout_.playerSpawns.front(), targets)) {
            for (const Area& w : walls) grid_->Add(w, -1);
            return false;
        }
        // Noted even when `walls` is empty: a pallet blocks no walker but still keeps other pieces
        // off its ground.
        taken_.push_back(area);
        targets_ = std::move(targets);
        return true;
    }

    // A random footprint centre for a piece `w` by `d` keeping `margin` from the walls.
    Vec3 Somewhere(float w, float d, float margin) {
        // Half the piece's width is taken off as well, so the whole footprint stays inside the
        // margin: with halfX = 40, margin 3 and w = 6 the centre lies between -34 and 34 and the
        // edge reaches 37 at most.
        return Vec3{dice_.Range(-layout_.halfX + margin + w / 2, layout_.halfX - margin - w / 2), 0.0f,
                    dice_.Range(-layout_.halfZ + margin + d / 2, layout_.halfZ - margin - d / 2)};
    }

    void Perimeter() {
        const float hx = layout_.halfX, hz = layout_.halfZ;
        // One unit thick and centred at -0.5, so the walking surface is y = 0, the level every
        // other height here counts from.
        Add("Floor", Vec3{0, -0.5f, 0}, Vec3{2 * hx, 1.0f, 2 * hz}, Tinted(pal_.floor, dice_.Range(0.96f, 1.04f)),
            pal_.snow ? Material::Snow : Material::Sand);
        // Rounded to half units: a draw of 4.3 becomes 8.6, then 9, then 4.5.
        const float h = std::round(dice_.Range(3.5f, 5.0f) * 2) / 2;
        const Color wallColor = dice_.Pick(pal_.wall);
        struct Side {
            const char* name;
            Vec3 center, size;
        };
        // The walls are 1 thick and centred half a unit outside, so their inner faces lie exactly
        // on halfX and halfZ, the bounds that WalkGrid and Free use. The 2 extra units of length
        // close the corners.
        const std::array<Side, 4> sides{{{"WallNorth", {0, h / 2, hz + 0.5f}, {2 * hx + 2, h, 1}},
                                         {"WallSouth", {0, h / 2, -hz - 0.5f}, {2 * hx + 2, h, 1}},
                                         {"WallEast", {hx + 0.5f, h / 2, 0}, {1, h, 2 * hz + 2}},
                                         {"WallWest", {-hx - 0.5f, h / 2, 0}, {1, h, 2 * hz + 2}}}};
        for (const Side& s : sides) {
            const int wall = Add(s.name, s.center, s.size, wallColor, pal_.snow ? Material::Metal : Material::Concrete);
            Add("Cap", Vec3{s.center.x, h + 0.15f, s.center.z}, Vec3{s.size.x + 0.2f, 0.3f, s.size.z + 0.2f}, pal_.wallCap,
                pal_.snow ? Material::Snow : Material::Concrete, false, wall);
            // Posts along the wall, and at dusk a lamp on every other one.
            const bool alongX = s.size.x > s.size.z;
            const float length = alongX ? s.size.x : s.size.z;
            const float inward = alongX ? (s.center.z > 0 ? -1.0f : 1.0f) : (s.center.x > 0 ? -1.0f : 1.0f);
            // Starting at i = 1 leaves the corners without posts: a wall 82 long gives 8 sections
            // of 10.25 and so 7 posts.
            const int posts = static_cast<int>(length / 10.0f);
            for (int i = 1; i < posts; ++i) {
                const float a = -length / 2 + length * static_cast<float>(i) / static_cast<float>(posts);
                // The post is 0.5 deep and set 0.45 inward from the wall's middle, so it stands
                // out 0.2 from the inner face. It has no collider, so bodies and the walk grid
                // ignore that.
                const Vec3 face = alongX ? Vec3{a, h / 2, s.center.z + inward * 0.45f} : Vec3{s.center.x + inward * 0.45f, h / 2, a};
                Add("Post", face, Vec3{0.5f, h + 0.1f, 0.5f}, pal_.wallCap, Material::Concrete, false, wall);
                if (pal_.snow && i % 2 == 0) {
                    const Vec3 lamp{face.x, h - 0.4f, face.z};
                    Add("Lamp", alongX ? lamp + Vec3{0, 0, inward * 0.3f} : lamp + Vec3{inward * 0.3f, 0, 0},
                        Vec3{0.35f, 0.25f, 0.35f}, kLampLight, Material::Plain, false, wall, Primitive::Cube, 1.0f);
                }
            }
        }
    }

    // 25 spawn points on a loose 5 x 5 grid round the middle, and four spots along each wall.
    void Spawns() {
        // The spacing follows the arena's size: with halfX = 40 the columns stand at -20, -10, 0,
        // 10 and 20, each point moved by up to 1.5 and rounded to half units.
        const float sx = layout_.halfX * 0.25f, sz = layout_.halfZ * 0.25f;
        for (int i = 0; i < kPlayerSpawnCount; ++i) {
            const float x = sx * static_cast<float>(i % 5 - 2) + dice_.Range(-1.5f, 1.5f);
            const float z = sz * static_cast<float>(i / 5 - 2) + dice_.Range(-1.5f, 1.5f);
            layout_.playerSpawns.push_back(Vec3{std::round(x * 2) / 2, 0.0f, std::round(z * 2) / 2});
        }
        const float hx = layout_.halfX, hz = layout_.halfZ;
        for (int side = 0; side < 4; ++side) {
            const float half = side % 2 == 0 ? hx : hz;
            for (int j = 0; j < 4; ++j) {
                // The four spots lie at -0.6, -0.2, 0.2 and 0.6 of the half length, for example
                // -24, -8, 8 and 24 on a half of 40, plus up to 2 either way.
                const float along = half * (-0.6f + 0.4f * static_cast<float>(j)) + dice_.Range(-2.0f, 2.0f);
                const float in = dice_.Range(5.0f, 7.0f);
                Vec3 at;
                // Sides run north, east, south, west. Negating `along` on the east and south walls
                // makes the list go round the arena in one direction instead of jumping back at
                // each corner.
                switch (side) {
                    case 0: at = Vec3{along, 0, hz - in}; break;
                    case 1: at = Vec3{hx - in, 0, -along}; break;
                    case 2: at = Vec3{-along, 0, -hz + in}; break;
                    default: at = Vec3{-hx + in, 0, along}; break;
                }
                layout_.enemySpots.push_back(Vec3{std::round(at.x * 2) / 2, 0.0f, std::round(at.z * 2) / 2});
            }
        }
        reserved_ = layout_.playerSpawns;
        reserved_.insert(reserved_.end(), layout_.enemySpots.begin(), layout_.enemySpots.end());
        targets_ = reserved_;
        const Vec3 own = layout_.playerSpawns[static_cast<std::size_t>(ownSpawn_)];
        // A strip 3 wide and 14 long from the spawn point towards +z. Free refuses every piece
        // that overlaps it, so this mission's player does not start facing an obstacle.
        view_ = Area{own.x - 1.5f, own.z, own.x + 1.5f, own.z + 14.0f};
    }

    // Packed tracks across the ground (trim on the floor).
    void Roads() {
        const int roads = dice_.Int(1, 2);
        for (int i = 0; i < roads; ++i) {
            const bool alongX = dice_.Chance(0.5f);
            const float w = dice_.Range(4.0f, 6.0f);
            // The middle line stays within the central half of the arena, measured across the
            // road.
            const float at = dice_.Range(-0.5f, 0.5f) * (alongX ? layout_.halfZ : layout_.halfX);
            const Vec3 size = alongX ? Vec3{2 * layout_.halfX, 0.02f, w} : Vec3{w, 0.02f, 2 * layout_.halfZ};
            const Vec3 center = alongX ? Vec3{0, 0.01f, at} : Vec3{at, 0.01f, 0};
            // A sheet 0.02 thick lying on the floor. It is neither solid nor entered in taken_, so
            // later pieces may stand on it.
            Add(Numbered("Road"), center, size, pal_.road, pal_.snow ? Material::Snow : Material::Sand, false);
        }
    }

    // A ledge: a block 0.99 high with a stair of two steps up one side; the lower step becomes solid when
    // something walks into the zone in front of it.
    bool TryLedge() {
        const float w = dice_.Range(4.0f, 6.0f), d = dice_.Range(3.5f, 5.0f);
        const int facing = dice_.Int(0, 3);  // the stair's side: +z, +x, -z, -x
        // The 4 extra units allow 2 on each side, less than the 3.2 that the stair and zone reach
        // out from the ledge, so Free below still has to reject places too near a wall.
        const Vec3 c = Somewhere(w + 4, d + 4, kWallMargin);
        const Vec3 out = facing == 0 ? Vec3{0, 0, 1} : facing == 1 ? Vec3{1, 0, 0} : facing == 2 ? Vec3{0, 0, -1} : Vec3{-1, 0, 0};
        const bool alongX = facing % 2 == 0;  // the stair's width runs along x
        const float faceDist = alongX ? d / 2 : w / 2;
        const Vec3 stairSize = alongX ? Vec3{2.2f, 0, 0.8f} : Vec3{0.8f, 0, 2.2f};
        // Counted outward from the ledge's face, the upper step covers 0 to 0.8, the lower one 0.8
        // to 1.6 and the zone 1.6 to 3.2, without gaps between them.
        const Vec3 upperAt = c + out * (faceDist + 0.4f);
        const Vec3 lowerAt = c + out * (faceDist + 1.2f);
        const Vec3 zoneAt = c + out * (faceDist + 2.4f);
        const Vec3 zoneSize = alongX ? Vec3{3.2f, 2.0f, 1.6f} : Vec3{1.6f, 2.0f, 3.2f};
        const Area ledge = AreaOf(c, Vec3{w, 0, d});
        const Area upper = AreaOf(upperAt, stairSize);
        // Takes the ground in front of the stair too, so no later piece can be put on the steps or
        // in the zone.
        const Area whole = ledge.Union(AreaOf(zoneAt, zoneSize));
        if (!Free(whole, 1.5f, kWallMargin)) return false;
        // The lower step is left out of the walls because its collider starts switched off. The
        // zone's centre becomes a target, since a ledge is of use only if the player can walk up
        // to its stair.
        if (!Take(whole, {ledge, upper}, {zoneAt})) return false;
        const int n = static_cast<int>(layout_.climbs.size()) + 1;
        const int block = Add("Ledge " + std::to_string(n), Vec3{c.x, kLedgeTop / 2, c.z}, Vec3{w, kLedgeTop, d}, pal_.ledge,
                              Material::Concrete);
        SnowOn(block, 0.06f);
        Add("Step " + std::to_string(n), Vec3{upperAt.x, 0.33f, upperAt.z}, Vec3{stairSize.x, 0.66f, stairSize.z}, pal_.ledge,
            Material::Concrete);
        // The step is kept in the climb, not in the pieces, because Build has to switch off its
        // collider and tie it to the zone.
        Climb climb;
        climb.step.name = "ClimbLedge " + std::to_string(n);
        climb.step.center = Vec3{lowerAt.x, 0.165f, lowerAt.z};
        climb.step.size = Vec3{stairSize.x, 0.33f, stairSize.z};
        climb.step.color = pal_.ledge;
        climb.step.material = Material::Concrete;
        climb.zoneCenter = Vec3{zoneAt.x, 1.0f, zoneAt.z};
        climb.zoneSize = zoneSize;
        climb.ledgeTop = Vec3{c.x, kLedgeTop, c.z};
        layout_.climbs.push_back(std::move(climb));
        return true;
    }

    bool TryBuilding() {
        const float w = std::round(dice_.Range(6.0f, 12.0f)), d = std::round(dice_.Range(6.0f, 10.0f));
        const float h = std::round(dice_.Range(3.5f, pal_.snow ? 5.5f : 6.5f) * 2) / 2;
        const Vec3 c = Somewhere(w, d, kWallMargin + 1);
        const Area a = AreaOf(c, Vec3{w, 0, d});
        // Take must come last: it changes the grid and the lists, so it may run only for a place
        // that Free has already accepted. The other Try methods keep the same order.
        if (!Free(a, 3.0f, kWallMargin + 1) || !Take(a, {a})) return false;
        const Color body = Tinted(dice_.Pick(pal_.building), dice_.Range(0.95f, 1.05f));
        const int b = Add(Numbered("Building"), Vec3{c.x, h / 2, c.z}, Vec3{w, h, d}, body, pal_.buildingMaterial);
        Add("Roof", Vec3{c.x, h + 0.15f, c.z}, Vec3{w + 0.3f, 0.3f, d + 0.3f}, pal_.roof,
            pal_.snow ? Material::Snow : Material::Concrete, false, b);
        // A door on one side, a row of windows on every side long enough.
        const int doorSide = dice_.Int(0, 3);
        for (int side = 0; side < 4; ++side) {
            const bool alongX = side % 2 == 0;
            const float length = alongX ? w : d;
            const float sign = side < 2 ? 1.0f : -1.0f;
            auto onFace = [&](float along, float y, float width, float height, const char* name, Color color, Material m,
                              float emissive) {
                // Centred 0.04 outside the wall and 0.1 thick, the panel sinks 0.01 into the wall
                // and stands out 0.09, so its front does not share a plane with the wall.
                const Vec3 at = alongX ? Vec3{c.x + along, y, c.z + sign * (d / 2 + 0.04f)}
                                       : Vec3{c.x + sign * (w / 2 + 0.04f), y, c.z + along};
                const Vec3 size = alongX ? Vec3{width, height, 0.1f} : Vec3{0.1f, height, width};
                Add(name, at, size, color, m, false, b, Primitive::Cube, emissive);
            };
            // Far beyond any wall, so on the sides without a door the window test below skips
            // nothing.
            float doorAt = 1e9f;
            if (side == doorSide) {
                // Keeps the door's middle 1.2 from the corners; with a width of 1.4 that leaves at
                // least 0.5 of wall beside it.
                doorAt = dice_.Range(-length / 2 + 1.2f, length / 2 - 1.2f);
                onFace(doorAt, 1.1f, 1.4f, 2.2f, "Door", pal_.door, pal_.snow ? Material::Metal : Material::Wood, 0.0f);
            }
            // One window for each 2.6 after 1.5 is set aside: a side of 10 gives 8.5 / 2.6, so 3
            // windows, at about -3.33, 0 and 3.33.
            const int windows = static_cast<int>((length - 1.5f) / 2.6f);
            for (int i = 0; i < windows; ++i) {
                const float along = -length / 2 + length * (static_cast<float>(i) + 0.5f) / static_cast<float>(windows);
                // Door and window reach 0.7 and 0.5 from their middles, so 1.6 leaves at least 0.4
                // of wall between them.
                if (std::abs(along - doorAt) < 1.6f) continue;
                const bool lit = pal_.snow && dice_.Chance(0.5f);
                onFace(along, std::min(h - 1.0f, 2.1f), 1.0f, 0.9f, "Window", lit ? pal_.window : Color{0.12f, 0.13f, 0.16f, 1.0f},
                       Material::Plain, lit ? 1.0f : 0.0f);
            }
        }
        return true;
    }

    bool TryContainer() {
        const bool alongX = dice_.Chance(0.5f);
        const Vec3 size = alongX ? Vec3{6.0f, 2.6f, 2.4f} : Vec3{2.4f, 2.6f, 6.0f};
        const Vec3 c = Somewhere(size.x, size.z, kWallMargin);
        const Area a = AreaOf(c, size);
        if (!Free(a, 1.6f, kWallMargin) || !Take(a, {a})) return false;
        const Color color = Tinted(dice_.Pick(pal_.container), dice_.Range(0.92f, 1.08f));
        int top = Add(Numbered("Container"), Vec3{c.x, size.y / 2, c.z}, size, color, Material::Metal);
        // Doors at one end, darker.
        const Vec3 doorAt = alongX ? Vec3{c.x + size.x / 2 + 0.03f, size.y / 2, c.z} : Vec3{c.x, size.y / 2, c.z + size.z / 2 + 0.03f};
        const Vec3 doorSize = alongX ? Vec3{0.06f, size.y - 0.2f, size.z - 0.2f} : Vec3{size.x - 0.2f, size.y - 0.2f, 0.06f};
        Add("Doors", doorAt, doorSize, Tinted(color, 0.75f), Material::Metal, false, top);
        if (dice_.Chance(0.3f)) {
            const Color second = Tinted(dice_.Pick(pal_.container), dice_.Range(0.92f, 1.08f));
            // The second container has the same footprint, so it needs no new Free or Take. Its
            // centre at 1.5 heights, 3.9, puts its underside on the first one's top at 2.6. `top`
            // now names it, so the snow lies on the upper one.
            top = Add(Numbered("Container"), Vec3{c.x, size.y * 1.5f, c.z}, size, second, Material::Metal);
        }
        SnowOn(top);
        return true;
    }

    bool TryBarrier() {
        const bool alongX = dice_.Chance(0.5f);
        const float length = dice_.Range(2.5f, 4.5f), height = dice_.Range(1.0f, 1.2f);
        const Vec3 size = alongX ? Vec3{length, height, 0.8f} : Vec3{0.8f, height, length};
        // Barriers and other low pieces may come within 1.5 of the perimeter, where the large ones
        // keep 3 or more.
        const Vec3 c = Somewhere(size.x, size.z, 1.5f);
        const Area a = AreaOf(c, size);
        if (!Free(a, 1.4f, 1.5f) || !Take(a, {a})) return false;
        SnowOn(Add(Numbered("Barrier"), Vec3{c.x, height / 2, c.z}, size, pal_.barrier, pal_.barrierMaterial), 0.08f);
        return true;
    }

    // One to four crates side by side, sometimes one more on top.
    bool TryCrates() {
        const float s = dice_.Range(1.0f, 1.3f);
        const int count = dice_.Int(1, 4);
        const bool alongX = dice_.Chance(0.5f);
        // Crates stand in rows of three. Four of them take a block of 3 by 2 with two places
        // empty, and the footprint covers the whole block.
        const float w = alongX ? s * static_cast<float>(std::min(count, 3)) : s * (count > 3 ? 2.0f : 1.0f);
        const float d = alongX ? s * (count > 3 ? 2.0f : 1.0f) : s * static_cast<float>(std::min(count, 3));
        const Vec3 c = Somewhere(w, d, 1.5f);
        const Area a = AreaOf(c, Vec3{w, 0, d});
        if (!Free(a, 1.4f, 1.5f) || !Take(a, {a})) return false;
        std::vector<int> crates;
        for (int i = 0; i < count; ++i) {
            const int row = i / 3, col = i % 3;
            // With s = 1 and four crates along x, the block is 3 by 2; crate 3 has row 1 and
            // column 0, so u = -1.5 + 0.5 = -1 and v = -1 + 1.5 = 0.5.
            const float u = -w / 2 + s * (static_cast<float>(alongX ? col : row) + 0.5f);
            const float v = -d / 2 + s * (static_cast<float>(alongX ? row : col) + 0.5f);
            const Color color = Tinted(dice_.Pick(pal_.crate), dice_.Range(0.92f, 1.08f));
            crates.push_back(Add(Numbered("Crate"), Vec3{c.x + u, s / 2, c.z + v}, Vec3{s, s, s}, color, Material::Wood));
        }
        if (dice_.Chance(0.4f)) {
            // A reference on purpose: the upper crate's index replaces the lower one's, so the
            // snow loop covers the upper crate and puts no cap between the two.
            int& under = crates[static_cast<std::size_t>(dice_.Int(0, count - 1))];
            // A copy, not a reference, because the Add below can move the list of pieces.
            const Vec3 at = layout_.pieces[static_cast<std::size_t>(under)].center;
            const float t = s * 0.85f;
            const Color color = Tinted(dice_.Pick(pal_.crate), dice_.Range(0.92f, 1.08f));
            under = Add(Numbered("Crate"), Vec3{at.x, s + t / 2, at.z}, Vec3{t, t, t}, color, Material::Wood);
        }
        for (int crate : crates) SnowOn(crate, 0.08f);
        return true;
    }

    bool TryPillar() {
        const Vec3 size{1.2f, 3.0f, 1.2f};
        const Vec3 c = Somewhere(size.x, size.z, kWallMargin);
        const Area a = AreaOf(c, size);
        if (!Free(a, 1.6f, kWallMargin) || !Take(a, {a})) return false;
        SnowOn(Add(Numbered("Pillar"), Vec3{c.x, size.y / 2, c.z}, size, pal_.pillar, Material::Concrete), 0.08f);
        return true;
    }

    // Pallets are low enough to walk onto: no wall to a walker.
    bool TryPallet() {
        const Vec3 size{1.4f, kWalkableTop, 1.2f};
        const Vec3 c = Somewhere(size.x, size.z, 1.5f);
        const Area a = AreaOf(c, size);
        // With no walls and no new targets Take cannot fail here; it just records the footprint.
        if (!Free(a, 1.0f, 1.5f) || !Take(a, {})) return false;
        Add(Numbered("Pallet"), Vec3{c.x, size.y / 2, c.z}, size, pal_.pallet, Material::Wood);
        return true;
    }

    bool TryBarrels() {
        const int count = dice_.Int(2, 3);
        // The full width of one drum, not a radius: it is both the spacing in the row and the
        // drawn size.
        const float r = 0.7f;
        const Vec3 c = Somewhere(r * static_cast<float>(count), r, 1.5f);
        const Area a = AreaOf(c, Vec3{r * static_cast<float>(count), 0, r});
        if (!Free(a, 1.4f, 1.5f) || !Take(a, {a})) return false;
        for (int i = 0; i < count; ++i) {
            const Vec3 at{a.x0 + r * (static_cast<float>(i) + 0.5f), 0.5f, c.z};
            const Color color = Tinted(dice_.Pick(pal_.barrel), dice_.Range(0.9f, 1.1f));
            // Drawn as a drum of 0.7 across, 1.0 high (a cylinder's own height is 2).
            Add(Numbered("Barrel"), at, Vec3{r, 1.0f, r}, color, Material::Metal, true, -1, Primitive::Cylinder);
        }
        return true;
    }

    // Beyond the walls: dunes in the desert, dark firs in the snow (trim only).
    void Surroundings() {
        const int count = dice_.Int(8, 12);
        for (int i = 0; i < count; ++i) {
            // Each piece has its own slice of the circle and moves within the first 0.8 of it, so
            // neighbours keep different directions: 8 pieces give slices of 45 degrees.
            const float angle = (static_cast<float>(i) + dice_.Range(0.0f, 0.8f)) * 2 * std::numbers::pi_v<float> / static_cast<float>(count);
            const float reach = dice_.Range(1.15f, 1.5f);
            const Vec3 at{std::sin(angle) * layout_.halfX * reach, 0, std::cos(angle) * layout_.halfZ * reach};
            if (pal_.snow) {
                const float h = dice_.Range(5.0f, 9.0f);
                Add(Numbered("Fir"), Vec3{at.x, h / 2, at.z}, Vec3{h * 0.3f, h, h * 0.3f}, Color{0.12f, 0.22f, 0.18f, 1.0f},
                    Material::Plain, false, -1, Primitive::Capsule);
            } else {
                const float w = dice_.Range(14.0f, 26.0f), h = dice_.Range(2.5f, 6.0f);
                // The sphere's centre is at ground level, so half of its height h * 2 is buried
                // and a dome of height h shows.
                Add(Numbered("Dune"), Vec3{at.x, 0.0f, at.z}, Vec3{w, h * 2, w * 0.6f}, Tinted(pal_.berm, dice_.Range(0.94f, 1.04f)),
                    Material::Sand, false, -1, Primitive::Sphere);
            }
        }
    }

    Dice dice_;
    // A reference is enough, as both palettes are constants that live as long as the program.
    const Palette& pal_;
    Layout layout_;
    std::optional<WalkGrid> grid_;
    int ownSpawn_ = 0;
    std::vector<Vec3> reserved_;  // spawn points and spots: room is kept round them
    std::vector<Vec3> targets_;   // what must stay reachable from the first spawn point
    // Footprints of the accepted pieces, including the ground before a ledge's stair; Free
    // measures its gaps against these.
    std::vector<Area> taken_;
    Area view_{};
    std::map<std::string, int> counts_;
};

// Sets the sky over the arena on the main camera once the player (who brings the camera) is there.
class ArenaSky : public Component {
public:
    Color sky;
    void Update() override {
        // Looked up on each update until a camera is found. The component then switches itself
        // off, so a later change of the clear colour by other code is not overwritten.
        GameObject* cam = MainCamera();
        auto* camera = cam ? cam->GetComponent<Camera>() : nullptr;
        if (!camera) return;
        camera->clearColor = sky;
        setEnabled(false);
    }
};

// `p.center` is a position in the arena, but an object's position is relative to its parent, so
// `parentAt` must be the parent piece's own centre, or zero for one placed directly in the world.
GameObject* Block(const Piece& p, GameObject* parent, const Vec3& parentAt) {
    GameObject* o = CreateObject(p.name, parent);
    o->localPosition = p.center - parentAt;
    auto* mesh = o->AddComponent<MeshRenderer>();
    mesh->primitive = p.primitive;
    mesh->material = p.material;
    // A cylinder's own height is 2 units, a cube's 1.
    mesh->scale = p.primitive == Primitive::Cylinder || p.primitive == Primitive::Capsule
                      ? Vec3{p.size.x, p.size.y / 2, p.size.z}
                      : p.size;
    mesh->color = p.color;
    mesh->emissive = p.emissive;
    if (p.solid) {
        auto* col = o->AddComponent<Collider>();
        col->shape = ColliderShape::Box;
        // Takes the full size, not the mesh scale, so a barrel is as tall to physics as it looks,
        // though its collider is a box.
        col->size = p.size;
    }
    return o;
}

}  // namespace

int WorldOfMission(int mission) {
    // A mission that the configuration does not know falls back to world 1.
    const LevelRecord* r = LevelService::ActiveConfiguration().Find("Mission " + std::to_string(mission));
    return r && r->world == 2 ? 2 : 1;
}

Layout Generate(int mission) { return Generate(mission, WorldOfMission(mission)); }

// Each call makes a new Generator, and nothing but the two arguments feeds it, so asking again for
// the same mission and world gives the same layout.
Layout Generate(int mission, int world) { return Generator(mission, world).Run(); }

void Build(const Layout& layout) {
    GameObject* world = CreateObject("World");

    GameObject* sun = CreateObject("Sun", world);
    auto* light = sun->AddComponent<SceneLight>();
    light->direction = layout.look.sunDirection;
    light->color = layout.look.sun;
    light->ambient = layout.look.ambient;
    light->fogColor = layout.look.fog;
    light->fogDistance = layout.look.fogDistance;
    sun->AddComponent<ArenaSky>()->sky = layout.look.sky;

    std::vector<GameObject*> made;
    // made[i] must stay the object of pieces[i], because trim finds its parent by that index. Each
    // piece therefore adds exactly one entry, in list order.
    made.reserve(layout.pieces.size());
    for (const Piece& p : layout.pieces) {
        const bool trim = p.parent >= 0;
        // The max keeps -1 from turning into a huge index; for pieces without a parent the value
        // is not used.
        const std::size_t parent = static_cast<std::size_t>(std::max(0, p.parent));
        made.push_back(Block(p, trim ? made[parent] : world, trim ? layout.pieces[parent].center : Vec3{}));
    }

    int i = 0;
    for (const Climb& c : layout.climbs) {
        ++i;
        // Block gives a collider to solid pieces only, so a climb's step must be solid, or the
        // lookup below finds none to switch off.
        GameObject* step = Block(c.step, nullptr, Vec3{});
        auto* stepCollider = step->GetComponent<Collider>();
        // The step is visible from the start but bodies pass through it until the zone's
        // component, which is handed this collider, switches it on.
        stepCollider->setEnabled(false);
        GameObject* zone = CreateObject("EdgeClimbZone " + std::to_string(i));
        zone->localPosition = c.zoneCenter;
        auto* trigger = zone->AddComponent<Collider>();
        // The zone must be a trigger, so that a body can walk into it instead of being stopped at
        // its edge.
        trigger->isTrigger = true;
        trigger->size = c.zoneSize;
        zone->AddComponent<EdgeClimbTriggerActivate>()->triggerToActivate = stepCollider;
    }
}

}  // namespace hm::arena
