// Simple collision for the arena: boxes (axis-aligned), spheres and upright capsules.
//
// The collision world keeps each collider's world shape (its bounds, and for a sphere or capsule its
// upright segment) and files the shapes in a uniform grid over the ground plane, so that a query looks
// only at the colliders near it. A shape is worked out once, when the collider first takes part in a
// query, and again only when its object moves: a move made through the transform calls (setPosition,
// setEulerAngles, Translate, SetParent) marks the colliders of the moved subtree (the kit's own direct
// writes tell the world through kit::BodyMoved). The upright shapes under one top-level object (a
// soldier's torso, head and limbs) are filed as one body by their bounds together, so that a query that
// passes beside it or ignores its object tests it once. A shape that leaves the cells it was filed under,
// and every new collider, waits in a short list that every query looks at, until the next frame files
// it again (or sooner, when many wait): the grid keeps a still layer, filed in full only when colliders
// come or many have gone, and a moving layer of whatever has moved since, filed again every frame.
//
// Results are those of walking every collider in creation order, exactly: the colliders a query looks at
// are visited in creation order (ties go to the older collider), and a body pushed farther than the
// reach of its first look gathers the colliders around its new place before it goes on.
#include "platform/physics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>

#include "kit/KitUtil.h"
#include "platform/fpskit.h"
#include "platform/timing.h"

namespace hm {

namespace {

constexpr float kStepHeight = 0.35f;  // a ledge this low is walked onto, not blocked by
constexpr float kEps = 1e-4f;

// Upright shapes (sphere, capsule) as a vertical segment [y0, y1] at (x, z) swept by a radius.
struct Upright {
    float x, z, y0, y1, r;
};

// Half the extents of a collider's bounds about its world centre.
[[gnu::always_inline]] inline Vec3 HalfExtents(const Collider& c) {
    switch (c.shape) {
        case ColliderShape::Box: return c.size * 0.5f;
        case ColliderShape::Sphere: return Vec3{c.radius, c.radius, c.radius};
        case ColliderShape::Capsule: return Vec3{c.radius, std::max(c.height * 0.5f, c.radius), c.radius};
    }
    return Vec3{};
}

[[gnu::always_inline]] inline Upright UprightAt(const Collider& c, const Vec3& w) {
    if (c.shape == ColliderShape::Sphere) return {w.x, w.z, w.y, w.y, c.radius};
    float half = std::max(0.0f, c.height * 0.5f - c.radius);
    return {w.x, w.z, w.y - half, w.y + half, c.radius};
}

// Gap between two intervals (0 when they overlap).
float IntervalGap(float a0, float a1, float b0, float b1) {
    if (a1 < b0) return b0 - a1;
    if (b1 < a0) return a0 - b1;
    return 0.0f;
}

// Squared horizontal distance from a point to an axis-aligned rectangle (0 inside).
float RectDist2(float x, float z, const Vec3& mn, const Vec3& mx) {
    float dx = std::max({mn.x - x, 0.0f, x - mx.x});
    float dz = std::max({mn.z - z, 0.0f, z - mx.z});
    return dx * dx + dz * dz;
}

// Ray against an axis-aligned box: the entry distance (origin inside: no hit).
bool RayBox(const Vec3& o, const Vec3& d, const Vec3& mn, const Vec3& mx, float& tHit, Vec3& normal) {
    float tmin = -std::numeric_limits<float>::infinity();
    float tmax = std::numeric_limits<float>::infinity();
    int axisHit = -1;
    float sign = 0.0f;
    const float oa[3] = {o.x, o.y, o.z};
    const float da[3] = {d.x, d.y, d.z};
    const float mna[3] = {mn.x, mn.y, mn.z};
    const float mxa[3] = {mx.x, mx.y, mx.z};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(da[i]) < 1e-8f) {
            if (oa[i] < mna[i] || oa[i] > mxa[i]) return false;
            continue;
        }
        float t1 = (mna[i] - oa[i]) / da[i];
        float t2 = (mxa[i] - oa[i]) / da[i];
        float s = -1.0f;  // entering through the min face: normal points to -axis
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1.0f;
        }
        if (t1 > tmin) {
            tmin = t1;
            axisHit = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axisHit < 0 || tmin < 0.0f) return false;
    tHit = tmin;
    normal = Vec3{};
    if (axisHit == 0) normal.x = sign;
    if (axisHit == 1) normal.y = sign;
    if (axisHit == 2) normal.z = sign;
    return true;
}

// A ray (unit direction) set up for the quick test that most shapes along its way fail: whether it may
// come within rounding of their bounds. The room left for rounding is far wider than what the
// reciprocals of the direction lose, so the test never turns away a shape the exact tests would hit.
class RayProbe {
public:
    RayProbe(const Vec3& o, const Vec3& d)
        : o_{o.x, o.y, o.z}, d_{d.x, d.y, d.z}, side_{std::fabs(d.z), std::fabs(d.x)} {
        for (int i = 0; i < 3; ++i) inv_[i] = d_[i] != 0.0f ? 1.0f / d_[i] : 0.0f;
    }
    // False only when the ray surely passes beside the bounds, or meets them beyond `tMax`. (Asked of
    // nearly every shape along a ray: written out axis by axis so that it compiles to straight code.)
    [[gnu::always_inline]] bool MayMeet(const Vec3& mn, const Vec3& mx, float tMax) const {
        constexpr float kRoom = 1e-3f;
        float t0 = 0.0f, t1 = tMax + kRoom + 1e-4f * tMax;
        return Within<0>(mn.x - kRoom, mx.x + kRoom, t0, t1) && Within<1>(mn.y - kRoom, mx.y + kRoom, t0, t1) &&
               Within<2>(mn.z - kRoom, mx.z + kRoom, t0, t1);
    }

    // False only when the rectangle [mn.x, mx.x] x [mn.z, mx.z] surely lies to one side of the ray's line
    // over the ground: a coarser test than MayMeet and as safe, for a body whose parts are then tested
    // one by one (the distance of the rectangle's centre from the line against its reach across it).
    [[gnu::always_inline]] bool MayCrossLine(const Vec3& mn, const Vec3& mx) const {
        const float cx = 0.5f * (mn.x + mx.x) - o_[0], cz = 0.5f * (mn.z + mx.z) - o_[2];
        // The room for rounding grows with the distance, as the products' rounding does.
        const float room = 1e-3f + 1e-5f * (std::fabs(cx) + std::fabs(cz));
        const float hx = 0.5f * (mx.x - mn.x) + room, hz = 0.5f * (mx.z - mn.z) + room;
        return !(std::fabs(d_[0] * cz - d_[2] * cx) > side_[0] * hx + side_[1] * hz);
    }

private:
    // Narrows [t0, t1] to where the ray lies within [lo, hi] on axis `i`; false when nothing is left.
    template <int i>
    [[gnu::always_inline]] bool Within(float lo, float hi, float& t0, float& t1) const {
        if (d_[i] == 0.0f) return !(o_[i] < lo || o_[i] > hi);
        float a = (lo - o_[i]) * inv_[i], b = (hi - o_[i]) * inv_[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return !(t0 > t1);
    }

    float o_[3], d_[3], inv_[3];
    float side_[2];  // how far a unit step across x and across z takes a point from the line over the ground
};

bool RaySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r, float& tHit) {
    Vec3 m = o - c;
    float b = Dot(m, d);
    float cc = Dot(m, m) - r * r;
    if (cc <= 0.0f) return false;  // origin inside
    float disc = b * b - cc;
    if (disc < 0.0f) return false;
    float t = -b - std::sqrt(disc);
    if (t < 0.0f) return false;
    tHit = t;
    return true;
}

bool RayUpright(const Vec3& o, const Vec3& d, const Upright& u, float& tHit, Vec3& normal) {
    bool found = false;
    float best = std::numeric_limits<float>::infinity();
    // The side of the cylinder.
    float dx = d.x, dz = d.z;
    float a = dx * dx + dz * dz;
    if (a > 1e-10f && u.y1 > u.y0) {
        float mx = o.x - u.x, mz = o.z - u.z;
        float b = mx * dx + mz * dz;
        float c = mx * mx + mz * mz - u.r * u.r;
        float disc = b * b - a * c;
        if (c > 0.0f && disc >= 0.0f) {
            float t = (-b - std::sqrt(disc)) / a;
            float y = o.y + t * d.y;
            if (t >= 0.0f && y >= u.y0 && y <= u.y1) {
                best = t;
                found = true;
                Vec3 p = o + d * t;
                normal = Vec3{p.x - u.x, 0.0f, p.z - u.z}.Normalized();
            }
        }
    }
    // The end caps.
    for (float y : {u.y0, u.y1}) {
        float t;
        Vec3 c{u.x, y, u.z};
        if (RaySphere(o, d, c, u.r, t) && t < best) {
            best = t;
            found = true;
            normal = (o + d * t - c).Normalized();
        }
    }
    if (found) tHit = best;
    return found;
}

bool Blocking(const Collider* c) { return !c->isTrigger && c->Live(); }

// Objects with colliders and a number for each (their first collider): open addressing with linear
// probing and removal by shifting back, so that a moved object's colliders are found in a probe or two.
class OwnerTable {
public:
    std::uint32_t* Find(const GameObject* o) {
        if (cells_.empty()) return nullptr;
        for (std::size_t i = Home(o);; i = (i + 1) & mask_) {
            if (cells_[i].key == o) return &cells_[i].value;
            if (!cells_[i].key) return nullptr;
        }
    }
    // The number of `o`, set to `value` when it had none (`added`).
    std::uint32_t& Emplace(const GameObject* o, std::uint32_t value, bool& added) {
        if ((size_ + 1) * 2 > cells_.size()) Grow();
        std::size_t i = Home(o);
        while (cells_[i].key && cells_[i].key != o) i = (i + 1) & mask_;
        added = !cells_[i].key;
        if (added) {
            cells_[i] = Cell{o, value};
            ++size_;
        }
        return cells_[i].value;
    }
    void Erase(const GameObject* o) {
        std::size_t i = Home(o);
        while (cells_[i].key != o) i = (i + 1) & mask_;
        // Shift back the cells after it whose home lies at or before the hole.
        for (std::size_t j = (i + 1) & mask_; cells_[j].key; j = (j + 1) & mask_) {
            const std::size_t home = Home(cells_[j].key);
            if (((j - home) & mask_) >= ((j - i) & mask_)) {
                cells_[i] = cells_[j];
                i = j;
            }
        }
        cells_[i] = Cell{};
        --size_;
    }

private:
    struct Cell {
        const GameObject* key = nullptr;
        std::uint32_t value = 0;
    };
    std::size_t Home(const GameObject* o) const {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(o) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void Grow() {
        std::vector<Cell> old = std::move(cells_);
        const std::size_t n = old.empty() ? 256 : old.size() * 2;
        cells_.assign(n, Cell{});
        mask_ = n - 1;
        shift_ = 64 - static_cast<int>(std::countr_zero(n));
        size_ = 0;
        bool added = false;
        for (const Cell& c : old)
            if (c.key) Emplace(c.key, c.value, added);
    }
    std::vector<Cell> cells_;
    std::size_t mask_ = 0, size_ = 0;
    int shift_ = 64;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The collision world

class PhysicsWorld {
public:
    // Where an item of the grid (a collider standing alone, or a body) is filed.
    struct Filing {
        float x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // the rectangle it is filed under
        bool loose = false;                      // outside that rectangle, or not filed yet: on the loose list
        bool moving = false;                     // filed with the moving items (refiled every frame)
    };

    // A collider's world shape as last worked out, and where the grid files it.
    struct Entry {
        // (What every look reads of the shapes it turns away comes first, together.)
        std::uint64_t stamp = 0;       // the last gather or ray that took it
        Collider* collider = nullptr;  // null: the collider has gone (the slot is freed at the next filing)
        const GameObject* owner = nullptr;  // the object it is listed under in owners_ (once worked out)
        Vec3 mn, mx;                   // world bounds
        bool box = false;
        bool capsule = false;
        bool trigger = false;
        bool dirty = false;                 // listed for working out again
        std::uint32_t body = kNone;         // the body it belongs to (an upright shape), if any
        std::uint64_t order = 0;            // creation order
        Upright up{};                       // sphere, capsule
        std::uint32_t nextOfOwner = kNone;  // the next collider of the same object
        Filing filing;                      // while it stands alone (not one of a body's)
        // Whether the collider's object carries an AI, as found when `aiCheckedAt` components had been
        // added to objects (the answer holds while no other has been; an object only ever gains them).
        std::uint64_t aiCheckedAt = ~std::uint64_t{0};
        bool carriesAI = false;
        std::uint32_t spot = kNone;  // its place among the soldiers' spots, if it is listed there
    };

    // A soldier's capsule as spacing looks at it: its bounds on the ground plane, kept with every shape
    // worked out again. Up to kFewSoldiers spots are looked at each in turn; more are filed by cell once a
    // frame, each under the rectangle its bounds stood in then (grown by kSpotRoom), and one that leaves
    // its rectangle strays: every look takes it until the next filing.
    struct SoldierSpot {
        float x0, x1, z0, z1;
        std::uint32_t slot;
        bool filed = false;
        float fx0 = 0.0f, fx1 = 0.0f, fz0 = 0.0f, fz1 = 0.0f;
        std::uint64_t stamp = 0;  // the last look that took it
    };
    static constexpr std::size_t kFewSoldiers = 64;
    static constexpr float kSpotRoom = 0.15f;
    static constexpr int kSpotCellsAcross = 256;  // the most cells along each side of the spots' filing

    // The upright shapes under one top-level object (a soldier's torso, head and limbs; the player), filed
    // and looked at as one by their common bounds, so that a query passing beside the body, or ignoring
    // its object, costs one test for all of them. A body that grows too wide or too many stops being one:
    // its shapes are filed on their own.
    struct Body {
        // (What a look reads of a body it passes beside comes first, together.)
        std::uint64_t stamp = 0;          // the last gather or ray that looked at it
        const GameObject* key = nullptr;  // the top-level object of its shapes
        Vec3 mn, mx;                      // the members' bounds together
        bool used = false;                // a freed record waits for the next full filing to be taken again
        bool spread = false;
        bool touched = false;             // listed for its bounds to be worked out again
        std::vector<std::uint32_t> members;
        // Its members that are soldiers' capsules (as SoldiersNear takes them), found when
        // `soldiersFoundAt` components had been added to objects (~0: to be found again).
        std::vector<std::uint32_t> soldiers;
        std::uint64_t soldiersFoundAt = kNotFound;
        // The colliders of its object's subtree, in the order a walk of the subtree marks them, as found
        // when the tree's changes and the colliders' listings together numbered `marksAt`.
        std::vector<std::uint32_t> marks;
        std::uint64_t marksAt = kNotFound;
        Filing filing;
    };
    static constexpr std::uint64_t kNotFound = ~std::uint64_t{0};

    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kBodyItem = 0x80000000u;  // an item number with this bit names a body

    static PhysicsWorld& Get() {
        static PhysicsWorld world;
        return world;
    }

    const std::vector<Collider*>& colliders() const { return registry_; }
    const Entry& operator[](std::uint32_t slot) const { return entries_[slot]; }
    const Entry& Of(const Collider& c) const { return entries_[c.worldSlot_]; }

    void Add(Collider* c) {
        registry_.push_back(c);
        std::uint32_t slot;
        if (!freeSlots_.empty()) {
            slot = freeSlots_.back();
            freeSlots_.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(entries_.size());
            entries_.emplace_back();
        }
        c->worldSlot_ = slot;
        Entry& e = entries_[slot];
        e = Entry{};
        e.collider = c;
        e.order = ++lastOrder_;
        MarkDirty(slot);
        MakeLoose(slot);
        refileAll_ = true;  // a new shape is most likely one of many (a scene being built): file them all
        Changed();
    }

    void Remove(Collider* c) {
        registry_.erase(std::remove(registry_.begin(), registry_.end(), c), registry_.end());
        const std::uint32_t slot = c->worldSlot_;
        Entry& e = entries_[slot];
        if (e.trigger) triggers_.erase(std::find(triggers_.begin(), triggers_.end(), slot));
        if (e.spot != kNone) spotsFoundAt_ = kNotFound;
        if (e.owner) Unlist(slot);
        e.collider = nullptr;
        if (e.body != kNone) LeaveBody(slot);
        goneSlots_.push_back(slot);
        if (goneSlots_.size() > kGoneLimit + entries_.size() / 8) refileAll_ = true;
        lastMoved_ = nullptr;
        waitingFor_ = nullptr;
        Changed();
    }

    // The transform listener: the colliders of the moved subtree are worked out again before the next query.
    static void Moved(GameObject& o) {
        PhysicsWorld& world = Get();
        world.waitingFor_ = nullptr;  // it may have left the subtree its shapes wait for
        // Moved again before any query: its colliders, and any that joined its subtree since, are marked.
        if (&o == world.lastMoved_) return;
        world.lastMoved_ = &o;
        const bool noneListed = world.dirty_.empty();
        world.MarkSubtree(o);
        // Every shape listed now is one of its subtree's: its own move's looks, which pass over them, need
        // not ask of each.
        if (noneListed) world.waitingFor_ = &o;
    }

    void MarkSubtree(const GameObject& o) {
        // A body's object moved again while no object came, went or changed parent and no collider was
        // listed or taken off: its subtree holds the same shapes, marked in the order the last walk found them.
        Body* body = nullptr;
        if (!o.parent())
            if (const std::uint32_t* index = bodyOf_.Find(&o)) body = &bodies_[*index];
        const std::uint64_t now = GameObject::TreeChanges() + listings_;
        if (body && body->marksAt == now) {
            for (std::uint32_t slot : body->marks) MarkDirty(slot);
            return;
        }
        if (body) body->marks.clear();
        // Each object before its children, depth first, from a stack kept from call to call.
        std::vector<const GameObject*>& stack = marking_;
        stack.clear();
        stack.push_back(&o);
        while (!stack.empty()) {
            const GameObject* g = stack.back();
            stack.pop_back();
            if (const std::uint32_t* first = owners_.Find(g))
                for (std::uint32_t slot = *first; slot != kNone; slot = entries_[slot].nextOfOwner) {
                    MarkDirty(slot);
                    if (body) body->marks.push_back(slot);
                }
            const std::vector<GameObject*>& children = g->children();
            for (auto ch = children.rbegin(); ch != children.rend(); ++ch) stack.push_back(*ch);
        }
        if (body) body->marksAt = now;
    }

    // Brings every shape up to date; called at the start of each query. Those of `passedOver` and its
    // subtree may wait, for the looks of its own move that pass over them anyway.
    void Sync(const GameObject* passedOver = nullptr) {
        // The body passed over stays marked while every shape of its subtree waits, so that moving it
        // again before the next full look marks nothing twice.
        bool keepMark = passedOver && lastMoved_ == passedOver;
        // Every shape still listed waits for the same body as at the last look (nothing was marked or
        // removed since): they would all wait again.
        const bool allWait = passedOver && passedOver == waitingFor_;
        std::size_t waiting = allWait ? dirty_.size() : 0;
        for (std::uint32_t slot : allWait ? std::span<const std::uint32_t>{} : std::span<const std::uint32_t>{dirty_}) {
            const Entry& e = entries_[slot];
            if (!e.collider) continue;
            if (passedOver && e.owner && kit::InSubtree(e.owner, passedOver)) {
                dirty_[waiting++] = slot;
                continue;
            }
            if (keepMark && !e.owner && kit::InSubtree(e.collider->gameObject(), passedOver)) keepMark = false;
            Refresh(slot);
        }
        dirty_.resize(waiting);
        waitingFor_ = passedOver;
        lastMoved_ = keepMark ? passedOver : nullptr;
        if (!touched_.empty()) FinishBodies();
        const std::int64_t frame = Time::frameCount();
        bool due = loose_.size() > kLooseLimit;
        if (frame != frame_) {
            frame_ = frame;
            due = !loose_.empty() || refileAll_;
        }
        if (!due) return;
        if (refileAll_) FileAll();
        else FileMoving();
    }

    // Gathers what the walks within `reach` of a point that travels up to `travel` from `p` (and is pushed
    // a little farther) may need, so that they find it gathered already (a moving body's several looks
    // along its way), leaving out the body of `skip` (the walks' own). What a wider gather took beyond
    // that is let go.
    void Prefetch(const Vec3& p, float reach, float travel, const GameObject* skip) {
        const float r = reach + travel + 2.0f * kSlack + kMargin;
        const float x0 = p.x - r, z0 = p.z - r, x1 = p.x + r, z1 = p.z + r;
        Gather(x0, z0, x1, z1, 0, walk_, skip);
        if (gathered_ != &walk_ || (x0 == gx0Last_ && z0 == gz0Last_ && x1 == gx1Last_ && z1 == gz1Last_ && skip == gatheredSkip_))
            return;
        walk_.erase(std::remove_if(walk_.begin(), walk_.end(),
                                   [&](std::uint32_t slot) {
                                       const Entry& e = entries_[slot];
                                       return e.mx.x < x0 || e.mn.x > x1 || e.mx.z < z0 || e.mn.z > z1 ||
                                              (skip && e.body != kNone && bodies_[e.body].key == skip);
                                   }),
                    walk_.end());
        SetLastGather(x0, z0, x1, z1, skip);
    }

    // Takes, into `out` and in creation order, the colliders created after `after` whose bounds meet the
    // rectangle [x0, x1] x [z0, z1] of the ground plane (and those whose bounds cannot be compared), but
    // for those of the body of the top-level object `skip` (which may be taken all the same).
    [[gnu::always_inline]] void Gather(float x0, float z0, float x1, float z1, std::uint64_t after,
                                       std::vector<std::uint32_t>& out, const GameObject* skip = nullptr) {
        // Nothing has changed since the last gather into `out`, and its rectangle holds this one: what it
        // took is all this one would take, and perhaps more (every look tests what it is given in full).
        // (Asked before each of a move's looks, and so mostly true: the answer is inlined.)
        if (after == 0 && &out == gathered_ && x0 >= gx0Last_ && z0 >= gz0Last_ && x1 <= gx1Last_ && z1 <= gz1Last_ &&
            (!gatheredSkip_ || gatheredSkip_ == skip))
            return;
        GatherAgain(x0, z0, x1, z1, after, out, skip);
    }
    [[gnu::noinline]] void GatherAgain(float x0, float z0, float x1, float z1, std::uint64_t after,
                                       std::vector<std::uint32_t>& out, const GameObject* skip) {
        gathered_ = after == 0 ? &out : nullptr;
        SetLastGather(x0, z0, x1, z1, skip);
        out.clear();
        ForEachMeeting(x0, z0, x1, z1, skip, [&](std::uint32_t slot) {
            if (entries_[slot].order > after) out.push_back(slot);
        });
        SortByOrder(out);
    }

    // Passes once every collider whose bounds meet the rectangle [x0, x1] x [z0, z1] of the ground plane
    // (and those whose bounds cannot be compared) to `take`, but for those of the body of `skip`.
    template <class Take>
    void ForEachMeeting(float x0, float z0, float x1, float z1, const GameObject* skip, Take&& take) {
        ForEachMeeting<false>(x0, z0, x1, z1, skip, take);
    }

    // The same, with only the soldiers' capsules of each body (`soldiers`: passing over its other
    // members, which a taker of soldiers turns away); `take(slot, known)` hears whether the collider is
    // known to be a soldier's (one of a body's soldiers as last found).
    template <bool soldiers, class Take>
    void ForEachMeeting(float x0, float z0, float x1, float z1, const GameObject* skip, Take&& take) {
        ++stamp_;
        // (The steps taken for each item are inlined, here and along a ray: made calls, they cost more than
        // the tests.)
        auto takeEntry = [&](std::uint32_t slot, bool known = false) __attribute__((always_inline)) {
            Entry& e = entries_[slot];
            if (!e.collider || e.stamp == stamp_) return;
            e.stamp = stamp_;
            if constexpr (soldiers)
                if (!known && (e.trigger || !e.capsule)) return;  // no soldier's (a box, a trigger): turned away
            if (e.mx.x < x0 || e.mn.x > x1 || e.mx.z < z0 || e.mn.z > z1) return;
            if constexpr (soldiers) take(slot, known);
            else take(slot);
        };
        auto takeItem = [&](std::uint32_t item) __attribute__((always_inline)) {
            if (!(item & kBodyItem)) return takeEntry(item);
            Body& b = bodies_[item & ~kBodyItem];
            if (b.stamp == stamp_) return;  // met in a cell before (most bodies lie over several)
            b.stamp = stamp_;
            if (!b.used || b.spread || b.key == skip || b.mx.x < x0 || b.mn.x > x1 || b.mx.z < z0 || b.mn.z > z1) return;
            if constexpr (soldiers) {
                if (b.soldiersFoundAt != GameObject::ComponentsAdded()) FindSoldiers(b);
                for (std::uint32_t slot : b.soldiers) takeEntry(slot, true);
            } else {
                for (std::uint32_t slot : b.members) takeEntry(slot);
            }
        };
        if (!(std::isfinite(x0) && std::isfinite(z0) && std::isfinite(x1) && std::isfinite(z1))) {
            for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) takeEntry(slot);  // a broken place meets anything
            return;
        }
        for (std::uint32_t item : global_) takeItem(item);
        for (std::uint32_t item : loose_) takeItem(item);
        int i0, i1, k0, k1;
        if (!CellRange(x0, z0, x1, z1, i0, i1, k0, k1)) return;
        for (int k = k0; k <= k1; ++k) {
            for (int i = i0; i <= i1; ++i) {
                const std::size_t cell = static_cast<std::size_t>(k) * nx_ + static_cast<std::size_t>(i);
                const std::uint8_t here = occupied_[cell];
                if (here & kStillHere)
                    for (std::uint32_t n = still_.start[cell]; n < still_.end[cell]; ++n) takeItem(still_.items[n]);
                if (here & kMovingHere)
                    for (std::uint32_t n = moving_.start[cell]; n < moving_.end[cell]; ++n) takeItem(moving_.items[n]);
            }
        }
    }

    // Visits in creation order every collider that may come within `reach` of the point `p` on the ground
    // plane, where the visit may move `p` (and returns whether it did): once it strays from where the
    // colliders were gathered, those around its new place (created after the one visited last) are
    // gathered and the walk goes on there. The body of `skip` (a top-level object: the walker's own) may
    // be passed over.
    template <class Visit>
    void WalkNear(Vec3& p, float reach, const GameObject* skip, Visit&& visit) {
        Vec3 anchor = p;
        const float r = reach + kSlack + kMargin;
        Gather(anchor.x - r, anchor.z - r, anchor.x + r, anchor.z + r, 0, walk_, skip);
        auto near = [&] { return std::fabs(p.x - anchor.x) <= kSlack && std::fabs(p.z - anchor.z) <= kSlack; };
        // Whether `p` lay near its anchor when last asked: a visit that leaves it where it was leaves the
        // answer as it was.
        bool wasNear = near();
        for (std::size_t i = 0; i < walk_.size();) {
            const std::uint32_t slot = walk_[i++];
            if (!visit(entries_[slot]) && wasNear) continue;
            if (!(wasNear = near())) {
                anchor = p;
                Gather(anchor.x - r, anchor.z - r, anchor.x + r, anchor.z + r, entries_[slot].order, walk_, skip);
                i = 0;
                wasNear = near();
            }
        }
    }

    // The colliders a gather around `p` within `reach` takes, as colliders (a buffer the next call reuses).
    const std::vector<Collider*>& Near(const Vec3& p, float reach) {
        Sync();
        const float r = reach + kMargin;
        Gather(p.x - r, p.z - r, p.x + r, p.z + r, 0, walk_);
        near_.clear();
        for (std::uint32_t slot : walk_) near_.push_back(entries_[slot].collider);
        return near_;
    }

    // The upright capsules (triggers excluded) on objects that carry an AI among the colliders a gather
    // around `p` within `reach` takes, as colliders (a buffer the next call reuses); the shapes brought
    // up to date first (by the caller, which needs them for `reach`).
    const std::vector<Collider*>& SoldiersNear(const Vec3& p, float reach) {
        const float r = reach + kMargin;
        const float x0 = p.x - r, z0 = p.z - r, x1 = p.x + r, z1 = p.z + r;
        if (spotsFoundAt_ != GameObject::ComponentsAdded()) FindSpots();
        if (std::isfinite(x0) && std::isfinite(z0) && std::isfinite(x1) && std::isfinite(z1)) {
            near_.clear();
            auto meets = [&](const SoldierSpot& s) { return !(s.x1 < x0 || s.x0 > x1 || s.z1 < z0 || s.z0 > z1); };
            if (soldierSpots_.size() <= kFewSoldiers) {
                for (const SoldierSpot& s : soldierSpots_)
                    if (meets(s)) near_.push_back(entries_[s.slot].collider);
                return near_;
            }
            if (Time::frameCount() != spotsFiledFrame_ || strays_.size() > kLooseLimit) FileSpots();
            ++stamp_;
            soldiers_.clear();
            auto take = [&](std::uint32_t index) {
                SoldierSpot& s = soldierSpots_[index];
                if (s.stamp == stamp_) return;
                s.stamp = stamp_;
                if (meets(s)) soldiers_.push_back(index);
            };
            for (std::uint32_t index : strays_) take(index);
            int i0, i1, k0, k1;
            SpotCells(x0, x1, i0, i1, spotsX0_, spotCellsX_);
            SpotCells(z0, z1, k0, k1, spotsZ0_, spotCellsZ_);
            for (int k = k0; k <= k1; ++k)
                for (int i = i0; i <= i1; ++i) {
                    const std::size_t cell = static_cast<std::size_t>(k) * static_cast<std::size_t>(spotCellsX_) + static_cast<std::size_t>(i);
                    for (std::uint32_t n = spotStart_[cell]; n < spotStart_[cell + 1]; ++n) take(spotItems_[n]);
                }
            std::sort(soldiers_.begin(), soldiers_.end());
            for (std::uint32_t index : soldiers_) near_.push_back(entries_[soldierSpots_[index].slot].collider);
            return near_;
        }
        soldiers_.clear();
        ForEachMeeting<true>(x0, z0, x1, z1, nullptr,
                             [&](std::uint32_t slot, bool known) __attribute__((always_inline)) {
                                 if (known || IsSoldier(entries_[slot])) soldiers_.push_back(slot);
                             });
        SortByOrder(soldiers_);
        near_.clear();
        for (std::uint32_t slot : soldiers_) near_.push_back(entries_[slot].collider);
        return near_;
    }

    // Whether a collider is an upright capsule (not a trigger) on an object that carries an AI, the
    // collider's fields as read when its shape was last worked out.
    static bool IsSoldier(Entry& e) {
        if (e.trigger || !e.capsule) return false;
        if (e.aiCheckedAt != GameObject::ComponentsAdded()) {
            e.aiCheckedAt = GameObject::ComponentsAdded();
            const GameObject* o = e.collider->gameObject();
            e.carriesAI = o && o->GetComponent<AI>() != nullptr;
        }
        return e.carriesAI;
    }

    // Every soldier's capsule in creation order, with its bounds as last worked out.
    void FindSpots() {
        for (const SoldierSpot& s : soldierSpots_) entries_[s.slot].spot = kNone;
        soldierSpots_.clear();
        for (const Collider* c : registry_) {
            Entry& e = entries_[c->worldSlot_];
            if (!IsSoldier(e)) continue;
            e.spot = static_cast<std::uint32_t>(soldierSpots_.size());
            soldierSpots_.push_back(SoldierSpot{e.mn.x, e.mx.x, e.mn.z, e.mx.z, c->worldSlot_});
        }
        spotsFoundAt_ = GameObject::ComponentsAdded();
        strays_.clear();
        spotsFiledFrame_ = -1;
    }

    void MoveSpot(std::uint32_t index, const Vec3& mn, const Vec3& mx) {
        SoldierSpot& s = soldierSpots_[index];
        s.x0 = mn.x;
        s.x1 = mx.x;
        s.z0 = mn.z;
        s.z1 = mx.z;
        if (s.filed && !(s.x0 >= s.fx0 && s.x1 <= s.fx1 && s.z0 >= s.fz0 && s.z1 <= s.fz1)) {
            s.filed = false;
            strays_.push_back(index);
        }
    }

    // The cells [c0, c1] of the spots' filing that the span [a0, a1] (finite) lies over, the edge cells
    // taking whatever lies beyond them.
    void SpotCells(float a0, float a1, int& c0, int& c1, float origin, int cells) const {
        const float inv = 1.0f / spotCell_;
        c0 = Within((a0 - origin) * inv, cells);
        c1 = Within((a1 - origin) * inv, cells);
    }
    // A count of cells `q` as one of [0, cells) (nothing to count, as a spread too wide to cover: 0).
    static int Within(float q, int cells) {
        return q >= static_cast<float>(cells - 1) ? cells - 1 : q >= 0.0f ? static_cast<int>(q) : 0;
    }

    // Files every spot under the cells of its bounds grown by kSpotRoom, in creation order within each
    // cell; a spot whose bounds cannot be compared strays.
    void FileSpots() {
        spotsFiledFrame_ = Time::frameCount();
        strays_.clear();
        float x0 = std::numeric_limits<float>::infinity(), z0 = x0, x1 = -x0, z1 = -x0;
        for (SoldierSpot& s : soldierSpots_) {
            s.fx0 = s.x0 - kSpotRoom;
            s.fx1 = s.x1 + kSpotRoom;
            s.fz0 = s.z0 - kSpotRoom;
            s.fz1 = s.z1 + kSpotRoom;
            s.filed = std::isfinite(s.fx0) && std::isfinite(s.fx1) && std::isfinite(s.fz0) && std::isfinite(s.fz1);
            if (!s.filed) {
                strays_.push_back(static_cast<std::uint32_t>(&s - soldierSpots_.data()));
                continue;
            }
            x0 = std::min(x0, s.fx0);
            x1 = std::max(x1, s.fx1);
            z0 = std::min(z0, s.fz0);
            z1 = std::max(z1, s.fz1);
        }
        const bool any = x1 >= x0;
        spotsX0_ = any ? x0 : 0.0f;
        spotsZ0_ = any ? z0 : 0.0f;
        spotCell_ = any ? std::max({kCell, (x1 - x0) / kSpotCellsAcross, (z1 - z0) / kSpotCellsAcross}) : kCell;
        auto across = [&](float span) { return 1 + Within(span / spotCell_, kSpotCellsAcross); };
        spotCellsX_ = any ? across(x1 - x0) : 1;
        spotCellsZ_ = any ? across(z1 - z0) : 1;
        const std::size_t cells = static_cast<std::size_t>(spotCellsX_) * static_cast<std::size_t>(spotCellsZ_);
        spotStart_.assign(cells + 1, 0);
        // Counted, then placed: each spot's index under every cell it covers.
        spotRanges_.resize(soldierSpots_.size());
        auto forCells = [&](std::uint32_t index, auto&& each) {
            const CellRect& r = spotRanges_[index];
            for (int k = r.k0; k <= r.k1; ++k)
                for (int i = r.i0; i <= r.i1; ++i) each(static_cast<std::size_t>(k) * static_cast<std::size_t>(spotCellsX_) + static_cast<std::size_t>(i));
        };
        for (std::uint32_t index = 0; index < soldierSpots_.size(); ++index) {
            const SoldierSpot& s = soldierSpots_[index];
            if (!s.filed) continue;
            CellRect& r = spotRanges_[index];
            SpotCells(s.fx0, s.fx1, r.i0, r.i1, spotsX0_, spotCellsX_);
            SpotCells(s.fz0, s.fz1, r.k0, r.k1, spotsZ0_, spotCellsZ_);
            forCells(index, [&](std::size_t cell) { ++spotStart_[cell + 1]; });
        }
        for (std::size_t c = 0; c < cells; ++c) spotStart_[c + 1] += spotStart_[c];
        spotItems_.resize(spotStart_[cells]);
        spotFill_.assign(spotStart_.begin(), spotStart_.end() - 1);
        for (std::uint32_t index = 0; index < soldierSpots_.size(); ++index)
            if (soldierSpots_[index].filed) forCells(index, [&](std::size_t cell) { spotItems_[spotFill_[cell]++] = index; });
    }

    void FindSoldiers(Body& b) {
        b.soldiers.clear();
        for (std::uint32_t slot : b.members)
            if (IsSoldier(entries_[slot])) b.soldiers.push_back(slot);
        b.soldiersFoundAt = GameObject::ComponentsAdded();
    }

    // The largest horizontal offset of a capsule's centre from its object's origin.
    float capsuleOffset() const { return capsuleOffset_; }

    // Passes every collider that a ray from `o` along the unit direction `d` may meet within `length` to
    // `test`, the loose and unfiled ones first, then the grid's cells in the order the ray crosses them;
    // `test(slot, tCell)` returns false to stop (tCell: where the ray enters the cell being visited). A
    // body's colliders are passed only when `bodies` are wanted and `look(body)` says the ray may meet
    // one of them.
    template <class Look, class Test>
    void AlongRay(const Vec3& o, const Vec3& d, float length, bool bodies, Look&& look, Test&& test) {
        ++stamp_;
        auto visitEntry = [&](std::uint32_t slot, float tCell) __attribute__((always_inline)) {
            Entry& e = entries_[slot];
            if (!e.collider || e.stamp == stamp_) return true;
            e.stamp = stamp_;
            return test(slot, tCell);
        };
        auto visit = [&](std::uint32_t item, float tCell) __attribute__((always_inline)) {
            if (!(item & kBodyItem)) return visitEntry(item, tCell);
            if (!bodies) return true;
            Body& b = bodies_[item & ~kBodyItem];
            if (b.stamp == stamp_) return true;
            b.stamp = stamp_;
            if (!b.used || b.spread || !look(static_cast<const Body&>(b))) return true;
            for (std::uint32_t slot : b.members)
                if (!visitEntry(slot, tCell)) return false;
            return true;
        };
        const bool bounded = std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z) && std::isfinite(d.x) &&
                             std::isfinite(d.y) && std::isfinite(d.z) && length < kFarRay;
        if (!bounded) {  // an unbounded or broken ray: every collider
            for (std::uint32_t slot = 0; slot < entries_.size(); ++slot)
                if (!visitEntry(slot, 0.0f)) return;
            return;
        }
        for (std::uint32_t item : global_)
            if (!visit(item, 0.0f)) return;
        for (std::uint32_t item : loose_)
            if (!visit(item, 0.0f)) return;
        // The part of the ray over the grid.
        if (nx_ == 0) return;
        float t0 = 0.0f, t1 = length;
        if (!ClipAxis(o.x, d.x, gx0_, gx0_ + cell_ * static_cast<float>(nx_), t0, t1) ||
            !ClipAxis(o.z, d.z, gz0_, gz0_ + cell_ * static_cast<float>(nz_), t0, t1))
            return;
        const float inv = 1.0f / cell_;
        int i = std::clamp(static_cast<int>(std::floor((o.x + d.x * t0 - gx0_) * inv)), 0, nx_ - 1);
        int k = std::clamp(static_cast<int>(std::floor((o.z + d.z * t0 - gz0_) * inv)), 0, nz_ - 1);
        const float inf = std::numeric_limits<float>::infinity();
        const int stepI = d.x > 0.0f ? 1 : -1, stepK = d.z > 0.0f ? 1 : -1;
        const float dtX = d.x != 0.0f ? cell_ / std::fabs(d.x) : inf;
        const float dtZ = d.z != 0.0f ? cell_ / std::fabs(d.z) : inf;
        float nextX = d.x != 0.0f ? (gx0_ + cell_ * static_cast<float>(i + (d.x > 0.0f ? 1 : 0)) - o.x) / d.x : inf;
        float nextZ = d.z != 0.0f ? (gz0_ + cell_ * static_cast<float>(k + (d.z > 0.0f ? 1 : 0)) - o.z) / d.z : inf;
        float tCell = t0;
        // The cell's number follows each step, with the steps left before the ray leaves the grid along
        // each axis.
        const std::ptrdiff_t rowStep = stepK * static_cast<std::ptrdiff_t>(nx_);
        std::ptrdiff_t cell = static_cast<std::ptrdiff_t>(k) * nx_ + i;
        int leftI = stepI > 0 ? nx_ - 1 - i : i, leftK = stepK > 0 ? nz_ - 1 - k : k;
        // Most cells along a ray hold nothing of what it looks for: one look at the cell's marks passes them.
        const std::uint8_t wanted = bodies || moving_.boxes > 0 ? kStillHere | kMovingHere : kStillHere;
        const std::uint8_t* const marks = occupied_.data();
        for (;;) {
            if (const std::uint8_t here = marks[cell] & wanted) {
                if (here & kStillHere)
                    for (std::uint32_t n = still_.start[cell]; n < still_.end[cell]; ++n)
                        if (!visit(still_.items[n], tCell)) return;
                if (here & kMovingHere)
                    for (std::uint32_t n = moving_.start[cell]; n < moving_.end[cell]; ++n)
                        if (!visit(moving_.items[n], tCell)) return;
            }
            if (nextX < nextZ) {
                tCell = nextX;
                nextX += dtX;
                if (--leftI < 0) return;
                cell += stepI;
            } else {
                tCell = nextZ;
                nextZ += dtZ;
                if (--leftK < 0) return;
                cell += rowStep;
            }
            if (tCell > t1) return;
        }
    }

    // The triggers in creation order.
    const std::vector<std::uint32_t>& triggers() const { return triggers_; }

private:
    static constexpr float kSlack = 0.05f;        // how far a walked point may stray before gathering again
    static constexpr float kMargin = 0.01f;       // rounding room around every look
    static constexpr float kFileRoom = 0.3f;      // room around a moving shape's filed rectangle
    static constexpr float kCell = 3.0f;          // the grid's cell size
    static constexpr float kBoundsSize = 512.0f;  // wider shapes do not count towards the grid's bounds
    static constexpr int kMaxFiledCells = 64;     // shapes over more cells (the floor) are looked at always
    static constexpr int kMaxCells = 256;         // per side of the grid
    static constexpr std::size_t kLooseLimit = 16;
    static constexpr std::size_t kGoneLimit = 64;       // gone colliders whose slots wait for a full filing
    static constexpr std::size_t kOccupantRoom = 64;    // bodies a trigger holds before its list grows
    static constexpr std::size_t kBodyMembers = 16;     // a body with more shapes files them on their own
    static constexpr float kBodySpan = 4.0f;            // and one wider than this across
    static constexpr float kFarRay = 1e6f;

    // One layer of the grid: cell c's items are items[start[c] .. end[c]) (as filed, items[start[c] ..
    // start[c + 1]); an item taken out leaves room at the cell's end).
    struct Layer {
        std::vector<std::uint32_t> start{0}, items, end;
    };
    // The moving items, listed from each cell they are filed under: cell c's are items[start[c] .. end[c])
    // (the cells in use are noted, so that filing them again costs what they cover, not the whole grid).
    struct MovingLayer {
        std::vector<std::uint32_t> list;  // every item filed with the moving ones
        std::vector<std::uint32_t> start, end, items;
        std::vector<std::uint32_t> used;  // the cells with items
        std::size_t boxes = 0;            // how many of its items are boxes (none: a look for boxes skips it)
    };

    PhysicsWorld() { GameObject::SetMoveListener(&PhysicsWorld::Moved); }

    // Whatever was gathered may be out of date.
    void Changed() { gathered_ = nullptr; }

    void SetLastGather(float x0, float z0, float x1, float z1, const GameObject* skip) {
        gx0Last_ = x0;
        gz0Last_ = z0;
        gx1Last_ = x1;
        gz1Last_ = z1;
        gatheredSkip_ = skip;
    }

    bool MeetsLastGather(const Vec3& mn, const Vec3& mx) const {
        return !(mx.x < gx0Last_ || mn.x > gx1Last_ || mx.z < gz0Last_ || mn.z > gz1Last_);
    }

    static bool SameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }

    // An item's filing, bounds, and whether the grid files it (a collider of a whole body does not).
    Filing& FilingOf(std::uint32_t item) {
        return item & kBodyItem ? bodies_[item & ~kBodyItem].filing : entries_[item].filing;
    }
    bool StandsAlone(const Entry& e) const { return e.body == kNone || bodies_[e.body].spread; }
    bool IsBox(std::uint32_t item) const { return !(item & kBodyItem) && entries_[item].box; }
    bool Fileable(std::uint32_t item) const {
        if (!(item & kBodyItem)) return entries_[item].collider && StandsAlone(entries_[item]);
        const Body& b = bodies_[item & ~kBodyItem];
        return b.used && !b.spread;
    }
    void BoundsOf(std::uint32_t item, Vec3& mn, Vec3& mx, bool& upright) const {
        if (item & kBodyItem) {
            const Body& b = bodies_[item & ~kBodyItem];
            mn = b.mn;
            mx = b.mx;
            upright = true;
        } else {
            const Entry& e = entries_[item];
            mn = e.mn;
            mx = e.mx;
            upright = !e.box;
        }
    }

    void Unlist(std::uint32_t slot) {
        Entry& e = entries_[slot];
        std::uint32_t& first = *owners_.Find(e.owner);
        if (first == slot) {
            if (e.nextOfOwner == kNone) owners_.Erase(e.owner);
            else first = e.nextOfOwner;
        } else {
            std::uint32_t s = first;
            while (entries_[s].nextOfOwner != slot) s = entries_[s].nextOfOwner;
            entries_[s].nextOfOwner = e.nextOfOwner;
        }
        e.owner = nullptr;
        e.nextOfOwner = kNone;
        ++listings_;
    }

    void MarkDirty(std::uint32_t slot) {
        Entry& e = entries_[slot];
        if (e.dirty) return;
        e.dirty = true;
        dirty_.push_back(slot);
        waitingFor_ = nullptr;
    }

    void MakeLoose(std::uint32_t item) {
        Filing& f = FilingOf(item);
        if (f.loose) return;
        f.loose = true;
        loose_.push_back(item);
    }

    // A collider that stands alone from now on: not filed anywhere yet.
    void Unfiled(std::uint32_t slot) {
        entries_[slot].filing.x0 = entries_[slot].filing.z0 = 0.0f;
        entries_[slot].filing.x1 = entries_[slot].filing.z1 = -1.0f;
        MakeLoose(slot);
    }

    void Touch(std::uint32_t body) {
        Body& b = bodies_[body];
        if (b.touched) return;
        b.touched = true;
        touched_.push_back(body);
    }

    void JoinBody(std::uint32_t slot, const GameObject* key) {
        std::uint32_t index;
        bool added = false;
        std::uint32_t& listed = bodyOf_.Emplace(key, 0, added);
        if (added) {
            if (!freeBodies_.empty()) {
                index = freeBodies_.back();
                freeBodies_.pop_back();
            } else {
                index = static_cast<std::uint32_t>(bodies_.size());
                bodies_.emplace_back();
            }
            listed = index;
            Body& b = bodies_[index];
            b.key = key;
            b.members.clear();
            b.used = true;
            b.spread = false;
            b.marksAt = kNotFound;
            b.filing = Filing{};
            MakeLoose(index | kBodyItem);
        } else {
            index = listed;
        }
        Body& b = bodies_[index];
        b.members.push_back(slot);
        b.soldiersFoundAt = kNotFound;
        entries_[slot].body = index;
        if (b.spread) Unfiled(slot);
        Touch(index);
    }

    void LeaveBody(std::uint32_t slot) {
        Entry& e = entries_[slot];
        Body& b = bodies_[e.body];
        b.members.erase(std::find(b.members.begin(), b.members.end(), slot));
        b.soldiersFoundAt = kNotFound;
        if (b.members.empty()) {
            b.used = false;
            bodyOf_.Erase(b.key);
            goneBodies_.push_back(e.body);
        }
        const bool wasAlone = b.spread;
        e.body = kNone;
        if (!wasAlone && e.collider) Unfiled(slot);
    }

    // The bodies whose shapes were worked out again: their bounds together, and whether they still fit
    // their filed rectangle (or are one no longer).
    void FinishBodies() {
        for (std::uint32_t index : touched_) {
            Body& b = bodies_[index];
            b.touched = false;
            if (!b.used || b.spread) continue;
            // (Kept apart until done: written to the body at each member, they were read back at the next.)
            Vec3 mn = entries_[b.members[0]].mn, mx = entries_[b.members[0]].mx;
            for (std::size_t m = 1; m < b.members.size(); ++m) {
                const Entry& e = entries_[b.members[m]];
                mn = Vec3{std::min(mn.x, e.mn.x), std::min(mn.y, e.mn.y), std::min(mn.z, e.mn.z)};
                mx = Vec3{std::max(mx.x, e.mx.x), std::max(mx.y, e.mx.y), std::max(mx.z, e.mx.z)};
            }
            b.mn = mn;
            b.mx = mx;
            if (b.members.size() > kBodyMembers || !(b.mx.x - b.mn.x <= kBodySpan && b.mx.z - b.mn.z <= kBodySpan)) {
                b.spread = true;
                for (std::uint32_t slot : b.members) Unfiled(slot);
            } else if (!(b.mn.x >= b.filing.x0 && b.mx.x <= b.filing.x1 && b.mn.z >= b.filing.z0 && b.mx.z <= b.filing.z1)) {
                MakeLoose(index | kBodyItem);
            }
        }
        touched_.clear();
    }

    void Refresh(std::uint32_t slot) {
        Entry& e = entries_[slot];
        e.dirty = false;
        Collider& c = *e.collider;
        if (e.owner != c.gameObject()) {  // listed under its object from its first shape on
            if (e.owner) Unlist(slot);
            if ((e.owner = c.gameObject())) {
                ++listings_;
                bool added = false;
                std::uint32_t& first = owners_.Emplace(e.owner, slot, added);
                if (!added) {
                    e.nextOfOwner = first;
                    first = slot;
                }
            }
        }
        // The whole shape is worked out from the collider before anything is written (the writes could
        // otherwise make its fields be read again).
        const bool box = c.shape == ColliderShape::Box, capsule = c.shape == ColliderShape::Capsule;
        const bool trigger = c.isTrigger;
        const Vec3 w = (e.owner ? e.owner->position() : Vec3{}) + c.center;
        const Vec3 half = HalfExtents(c);
        const Vec3 mn = w - half, mx = w + half;
        const Upright up = box ? Upright{} : UprightAt(c, w);
        const float offset = std::fabs(c.center.x) + std::fabs(c.center.z);
        // The last gather stands unless this shape came into or left its rectangle (or changed kind).
        if (gathered_ && (box != e.box || trigger != e.trigger || MeetsLastGather(e.mn, e.mx) || MeetsLastGather(mn, mx)) &&
            !(SameBits(mn, e.mn) && SameBits(mx, e.mx) && box == e.box && trigger == e.trigger))
            Changed();
        if (box && !e.box && e.filing.moving) ++moving_.boxes;  // a moving shape that became a box
        e.mn = mn;
        e.mx = mx;
        e.box = box;
        if (e.spot != kNone) MoveSpot(e.spot, mn, mx);
        if (capsule != e.capsule || trigger != e.trigger) {
            if (e.body != kNone) bodies_[e.body].soldiersFoundAt = kNotFound;
            spotsFoundAt_ = kNotFound;
        }
        e.capsule = capsule;
        if (!box) {
            e.up = up;
            if (capsule) capsuleOffset_ = std::max(capsuleOffset_, offset);
        }
        if (e.trigger != trigger) {
            e.trigger = trigger;
            if (e.trigger) {
                c.occupants.reserve(kOccupantRoom);
                auto at = std::upper_bound(triggers_.begin(), triggers_.end(), e.order,
                                           [&](std::uint64_t order, std::uint32_t s) { return order < entries_[s].order; });
                triggers_.insert(at, slot);
            } else {
                triggers_.erase(std::find(triggers_.begin(), triggers_.end(), slot));
            }
        }
        // An upright shape belongs to the body of its top-level object.
        const GameObject* key = e.box ? nullptr : e.owner;
        while (key && key->parent()) key = key->parent();
        if (e.body != kNone && bodies_[e.body].key != key) LeaveBody(slot);
        if (key && e.body == kNone) JoinBody(slot, key);
        else if (e.body != kNone) Touch(e.body);
        if (StandsAlone(e) && !(e.mn.x >= e.filing.x0 && e.mx.x <= e.filing.x1 && e.mn.z >= e.filing.z0 && e.mx.z <= e.filing.z1))
            MakeLoose(slot);
    }

    bool CellRange(float x0, float z0, float x1, float z1, int& i0, int& i1, int& k0, int& k1) const {
        if (nx_ == 0) return false;
        const float inv = 1.0f / cell_;
        const float gx1 = gx0_ + cell_ * static_cast<float>(nx_), gz1 = gz0_ + cell_ * static_cast<float>(nz_);
        if (!(x1 >= gx0_ && x0 <= gx1 && z1 >= gz0_ && z0 <= gz1)) return false;
        // Truncation, not floor: they differ only below 0, which the clamp takes to cell 0 either way.
        i0 = std::clamp(static_cast<int>((x0 - gx0_) * inv), 0, nx_ - 1);
        i1 = std::clamp(static_cast<int>((x1 - gx0_) * inv), 0, nx_ - 1);
        k0 = std::clamp(static_cast<int>((z0 - gz0_) * inv), 0, nz_ - 1);
        k1 = std::clamp(static_cast<int>((z1 - gz0_) * inv), 0, nz_ - 1);
        return true;
    }

    // Narrows [t0, t1] to where o + d t lies within [lo, hi] on one axis; false when nothing is left.
    static bool ClipAxis(float o, float d, float lo, float hi, float& t0, float& t1) {
        if (d == 0.0f) return o >= lo && o <= hi;
        float a = (lo - o) / d, b = (hi - o) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    }

    // Room for `n` items, and as many again when the buffer must grow: a crowd that spreads over more
    // cells does not make the grid's buffers grow frame after frame.
    template <class T>
    static void Reserve(std::vector<T>& v, std::size_t n) {
        if (v.capacity() < n) v.reserve(2 * n);
    }

    void SortByOrder(std::vector<std::uint32_t>& slots) const {
        std::sort(slots.begin(), slots.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return entries_[a].order < entries_[b].order; });
    }

    // The rectangle an item is filed under: its bounds, with room for a moving shape.
    void SetFiling(std::uint32_t item) {
        Vec3 mn, mx;
        bool upright = false;
        BoundsOf(item, mn, mx, upright);
        Filing& f = FilingOf(item);
        const float room = (upright ? kFileRoom : 0.0f) + kMargin;
        f.x0 = mn.x - room;
        f.z0 = mn.z - room;
        f.x1 = mx.x + room;
        f.z1 = mx.z + room;
    }

    // Whether a filed rectangle is too wide for the grid (or not a number): such items are looked at by
    // every query instead.
    static bool TooWide(const Filing& f) { return !(f.x1 - f.x0 <= kBoundsSize && f.z1 - f.z0 <= kBoundsSize); }

    // Files the items in the still layer's cells (a counting sort); one over too many cells goes on the
    // list looked at by every query instead.
    void FileStillLayer(const std::vector<std::uint32_t>& items) {
        Layer& layer = still_;
        const std::size_t cells = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_);
        Reserve(layer.start, cells + 1);
        Reserve(layer.end, cells);
        layer.start.assign(cells + 1, 0);
        for (std::uint32_t item : items) {
            Filing& f = FilingOf(item);
            int i0, i1, k0, k1;
            if (TooWide(f) || !CellRange(f.x0, f.z0, f.x1, f.z1, i0, i1, k0, k1)) continue;
            if ((i1 - i0 + 1) * (k1 - k0 + 1) > kMaxFiledCells) {
                global_.push_back(item);
                // Never outside its rectangle: it stays looked at by every query.
                f.x0 = f.z0 = -std::numeric_limits<float>::infinity();
                f.x1 = f.z1 = std::numeric_limits<float>::infinity();
                continue;
            }
            for (int k = k0; k <= k1; ++k)
                for (int i = i0; i <= i1; ++i) ++layer.start[static_cast<std::size_t>(k) * nx_ + static_cast<std::size_t>(i) + 1];
        }
        for (std::size_t cell = 0; cell < cells; ++cell) layer.start[cell + 1] += layer.start[cell];
        Reserve(layer.items, layer.start[cells]);
        layer.items.resize(layer.start[cells]);
        layer.end.assign(layer.start.begin(), layer.start.end() - 1);
        for (std::uint32_t item : items) {
            const Filing& f = FilingOf(item);
            int i0, i1, k0, k1;
            if (TooWide(f) || !CellRange(f.x0, f.z0, f.x1, f.z1, i0, i1, k0, k1)) continue;
            for (int k = k0; k <= k1; ++k)
                for (int i = i0; i <= i1; ++i) layer.items[layer.end[static_cast<std::size_t>(k) * nx_ + static_cast<std::size_t>(i)]++] = item;
        }
        Reserve(occupied_, cells);
        occupied_.resize(cells);
        for (std::size_t cell = 0; cell < cells; ++cell)
            occupied_[cell] = layer.start[cell] < layer.end[cell] ? kStillHere : std::uint8_t{0};
    }

    // Files every item in the grid again (its bounds and cell size chosen from the items), all of them
    // with the still ones.
    void FileAll() {
        Changed();
        refileAll_ = false;
        // No gather can take more than every shape: the buffers never grow in a query.
        walk_.reserve(entries_.size());
        soldiers_.reserve(entries_.size());
        near_.reserve(entries_.size());
        for (std::uint32_t slot : goneSlots_) freeSlots_.push_back(slot);
        goneSlots_.clear();
        for (std::uint32_t index : goneBodies_) freeBodies_.push_back(index);
        goneBodies_.clear();
        for (std::uint32_t item : loose_) FilingOf(item).loose = false;
        loose_.clear();
        for (std::uint32_t item : moving_.list) FilingOf(item).moving = false;
        moving_.list.clear();
        moving_.boxes = 0;
        global_.clear();

        filed_.clear();
        for (std::uint32_t slot = 0; slot < entries_.size(); ++slot)
            if (Fileable(slot)) filed_.push_back(slot);
        for (std::uint32_t index = 0; index < bodies_.size(); ++index)
            if (Fileable(index | kBodyItem)) filed_.push_back(index | kBodyItem);

        // Each item's rectangle, and the grid's bounds over those it may file.
        float bx0 = std::numeric_limits<float>::infinity(), bz0 = bx0, bx1 = -bx0, bz1 = -bx0;
        for (std::uint32_t item : filed_) {
            SetFiling(item);
            Filing& f = FilingOf(item);
            if (TooWide(f)) {  // huge, or not a number
                global_.push_back(item);
                f.x0 = f.z0 = -std::numeric_limits<float>::infinity();
                f.x1 = f.z1 = std::numeric_limits<float>::infinity();
                continue;
            }
            bx0 = std::min(bx0, f.x0);
            bz0 = std::min(bz0, f.z0);
            bx1 = std::max(bx1, f.x1);
            bz1 = std::max(bz1, f.z1);
        }
        nx_ = nz_ = 0;
        if (bx0 <= bx1) {
            cell_ = std::max({kCell, (bx1 - bx0) / kMaxCells, (bz1 - bz0) / kMaxCells});
            gx0_ = bx0;
            gz0_ = bz0;
            nx_ = std::clamp(static_cast<int>(std::ceil((bx1 - bx0) / cell_)), 1, kMaxCells);
            nz_ = std::clamp(static_cast<int>(std::ceil((bz1 - bz0) / cell_)), 1, kMaxCells);
        }
        FileStillLayer(filed_);
        const std::size_t cells = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_);
        Reserve(moving_.start, cells);
        Reserve(moving_.end, cells);
        moving_.start.assign(cells, 0);
        moving_.end.assign(cells, 0);
        moving_.used.clear();
        moving_.items.clear();
    }

    // Takes an item out of the still layer's cells it was filed under (still its filed rectangle).
    void TakeOutOfStill(std::uint32_t item) {
        const Filing& f = FilingOf(item);
        int i0, i1, k0, k1;
        if (TooWide(f) || !CellRange(f.x0, f.z0, f.x1, f.z1, i0, i1, k0, k1)) return;
        for (int k = k0; k <= k1; ++k) {
            for (int i = i0; i <= i1; ++i) {
                const std::size_t cell = static_cast<std::size_t>(k) * nx_ + static_cast<std::size_t>(i);
                // The cell's others keep their order.
                auto first = still_.items.begin() + still_.start[cell], last = still_.items.begin() + still_.end[cell];
                if (std::remove(first, last, item) != last && --still_.end[cell] == still_.start[cell])
                    occupied_[cell] &= static_cast<std::uint8_t>(~kStillHere);
            }
        }
    }

    // Files the items that moved out of their rectangles with the moving ones, all of which are filed
    // again (the still ones stay where they are, taken out of the still layer). An item that left the
    // grid files everything again.
    void FileMoving() {
        for (std::uint32_t item : loose_) {
            Filing& f = FilingOf(item);
            f.loose = false;
            if (!f.moving && Fileable(item)) {
                TakeOutOfStill(item);
                f.moving = true;
                moving_.list.push_back(item);
            }
        }
        loose_.clear();
        std::vector<std::uint32_t>& list = moving_.list;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](std::uint32_t item) {
                                      if (Fileable(item)) return false;
                                      FilingOf(item).moving = false;
                                      return true;
                                  }),
                   list.end());
        moving_.boxes = 0;
        for (std::uint32_t item : list) {
            SetFiling(item);
            moving_.boxes += IsBox(item);
        }
        if (!FileMovingLayer()) FileAll();
    }

    // Files the moving items in their cells, or returns false for none when one lies outside the grid
    // or over too many cells (everything is filed again then).
    bool FileMovingLayer() {
        MovingLayer& layer = moving_;
        for (std::uint32_t cell : layer.used) {
            layer.start[cell] = layer.end[cell] = 0;
            occupied_[cell] &= static_cast<std::uint8_t>(~kMovingHere);
        }
        layer.used.clear();
        // How many items each cell takes (counted in `end`), where each cell's run of them begins, then the
        // items in their runs.
        const float gx1 = gx0_ + cell_ * static_cast<float>(nx_), gz1 = gz0_ + cell_ * static_cast<float>(nz_);
        for (std::uint32_t item : layer.list) {
            const Filing& f = FilingOf(item);
            int i0, i1, k0, k1;
            if (TooWide(f) || !(f.x0 >= gx0_ && f.z0 >= gz0_ && f.x1 <= gx1 && f.z1 <= gz1) ||
                !CellRange(f.x0, f.z0, f.x1, f.z1, i0, i1, k0, k1) || (i1 - i0 + 1) * (k1 - k0 + 1) > kMaxFiledCells)
                return false;
            for (int k = k0; k <= k1; ++k) {
                for (int i = i0; i <= i1; ++i) {
                    const std::uint32_t cell = static_cast<std::uint32_t>(k * nx_ + i);
                    if (!(occupied_[cell] & kMovingHere)) {
                        layer.used.push_back(cell);
                        occupied_[cell] |= kMovingHere;
                    }
                    ++layer.end[cell];
                }
            }
        }
        std::uint32_t at = 0;
        for (std::uint32_t cell : layer.used) {
            layer.start[cell] = at;
            at += layer.end[cell];
            layer.end[cell] = layer.start[cell];
        }
        Reserve(layer.items, at);
        layer.items.resize(at);
        for (std::uint32_t item : layer.list) {
            const Filing& f = FilingOf(item);
            int i0 = 0, i1 = -1, k0 = 0, k1 = -1;  // (the range was found in the count above)
            CellRange(f.x0, f.z0, f.x1, f.z1, i0, i1, k0, k1);
            for (int k = k0; k <= k1; ++k)
                for (int i = i0; i <= i1; ++i) layer.items[layer.end[static_cast<std::size_t>(k) * nx_ + static_cast<std::size_t>(i)]++] = item;
        }
        return true;
    }

    std::vector<Collider*> registry_;  // creation order
    std::vector<Entry> entries_;
    std::vector<Body> bodies_;
    std::vector<std::uint32_t> freeSlots_, goneSlots_, freeBodies_, goneBodies_;
    std::vector<std::uint32_t> dirty_, touched_, triggers_;
    // Items: the loose ones, those looked at by every query, and those filed in the last full filing.
    std::vector<std::uint32_t> loose_, global_, filed_;
    bool refileAll_ = false;
    std::uint64_t lastOrder_ = 0;
    std::uint64_t stamp_ = 0;
    std::int64_t frame_ = -1;  // the frame of the last filing check
    float capsuleOffset_ = 0.0f;

    // The grid: cell (i, k) covers [gx0 + i cell, gx0 + (i + 1) cell) x [gz0 + k cell, ...). The still
    // layer files every item as it stood at the last full filing (but those that have moved since); the
    // moving layer those that have moved (its list), as they stood at the frame's filing.
    float gx0_ = 0.0f, gz0_ = 0.0f, cell_ = kCell;
    int nx_ = 0, nz_ = 0;
    Layer still_;
    MovingLayer moving_;
    // By cell: whether the still layer files anything there (kStillHere), whether the moving one does
    // (kMovingHere).
    static constexpr std::uint8_t kStillHere = 1, kMovingHere = 2;
    std::vector<std::uint8_t> occupied_;

    OwnerTable owners_;                                             // an object's first collider
    OwnerTable bodyOf_;                                             // a top-level object's body
    const GameObject* lastMoved_ = nullptr;                         // marked since the last query
    std::uint64_t listings_ = 0;                                    // colliders listed under or taken off their objects
    const GameObject* waitingFor_ = nullptr;                        // whose subtree every listed shape belongs to

    std::vector<std::uint32_t> walk_, soldiers_;
    std::vector<SoldierSpot> soldierSpots_;     // creation order
    std::uint64_t spotsFoundAt_ = kNotFound;    // ComponentsAdded() when they were found (~0: to be found again)
    // Their filing: cell (i, k) covers [spotsX0 + i spotCell, ...) x [spotsZ0 + k spotCell, ...) and lists
    // spotItems_[spotStart_[c] .. spotStart_[c + 1]) (c = k spotCellsX + i).
    std::vector<std::uint32_t> strays_, spotStart_, spotFill_, spotItems_;
    struct CellRect {
        int i0, i1, k0, k1;
    };
    std::vector<CellRect> spotRanges_;  // by spot: the cells it was filed under
    float spotsX0_ = 0.0f, spotsZ0_ = 0.0f, spotCell_ = kCell;
    int spotCellsX_ = 1, spotCellsZ_ = 1;
    std::int64_t spotsFiledFrame_ = -1;
    std::vector<const GameObject*> marking_;  // the objects of a moved subtree still to be marked
    std::vector<Collider*> near_;
    // The last gather that may be taken again, its rectangle, and whose body it left out.
    const std::vector<std::uint32_t>* gathered_ = nullptr;
    float gx0Last_ = 0, gz0Last_ = 0, gx1Last_ = 0, gz1Last_ = 0;
    const GameObject* gatheredSkip_ = nullptr;
};

namespace {

using Entry = PhysicsWorld::Entry;

PhysicsWorld& World() { return PhysicsWorld::Get(); }

// Distance between a vertical segment with radius and a collider's shape, minus both radii (<= 0: overlap).
float UprightSeparation(const Upright& u, const Entry& e) {
    if (e.box) {
        float dxz2 = RectDist2(u.x, u.z, e.mn, e.mx);
        float dy = IntervalGap(u.y0, u.y1, e.mn.y, e.mx.y);
        return std::sqrt(dxz2 + dy * dy) - u.r;
    }
    const Upright& o = e.up;
    float dx = u.x - o.x, dz = u.z - o.z;
    float dy = IntervalGap(u.y0, u.y1, o.y0, o.y1);
    return std::sqrt(dx * dx + dz * dz + dy * dy) - u.r - o.r;
}

// Which colliders a ray looks at: all of them, the boxes only, or the upright shapes only (as last
// worked out).
enum class Among { All, Boxes, Uprights };

// The hit a ray has to beat: none yet (within `best`), or the one at `best` of creation order `order`.
struct ToBeat {
    float best = 0.0f;
    bool found = false;
    std::uint64_t order = 0;
};

// The nearest blocking collider on the ray (among those asked for) that beats `beat`: nearer, or as near
// and older; with `anyHit`, the first one found that beats it. `beat` becomes the hit found.
template <Among among>
bool RaycastImpl(const Vec3& origin, const Vec3& direction, RaycastHit& hit, const GameObject* ignoreA,
                 const GameObject* ignoreB, bool anyHit, ToBeat& beat) {
    Vec3 d = direction.Normalized();
    if (d.Length() < 0.5f) return false;
    PhysicsWorld& world = World();
    world.Sync();
    const float maxDistance = beat.best;
    bool& found = beat.found;
    float& best = beat.best;
    std::uint64_t& bestOrder = beat.order;
    bool improved = false;
    const RayProbe probe(origin, d);
    // A body is looked into unless it is an end's own, or the ray's line surely passes beside it.
    auto look = [&](const PhysicsWorld::Body& b) __attribute__((always_inline)) {
        return b.key != ignoreA && b.key != ignoreB && probe.MayCrossLine(b.mn, b.mx);
    };
    world.AlongRay(origin, d, maxDistance, among != Among::Boxes, look, [&](std::uint32_t slot, float tCell) __attribute__((always_inline)) {
        // Whatever the cells still ahead hold starts beyond tCell: nothing there comes nearer.
        if (found && best < tCell - (0.02f + 1e-4f * tCell)) return false;
        const Entry& e = world[slot];
        if constexpr (among != Among::All)
            if (e.box != (among == Among::Boxes)) return true;
        if (e.owner && (e.owner == ignoreA || e.owner == ignoreB)) return true;  // the ends' own bodies
        // The shape first (most colliders along the way lie beside the ray), then whether it counts.
        float t = 0.0f;
        Vec3 n;
        bool ok = probe.MayMeet(e.mn, e.mx, best) &&
                  (e.box ? RayBox(origin, d, e.mn, e.mx, t, n) : RayUpright(origin, d, e.up, t, n));
        if (!ok) return true;
        Collider* c = e.collider;
        if (!Blocking(c)) return true;
        const GameObject* go = c->gameObject();
        if (kit::InSubtree(go, ignoreA) || kit::InSubtree(go, ignoreB)) return true;
        // The nearest, and of equally near ones the oldest.
        if (t <= best && (!found || t < best || (t == best && e.order < bestOrder))) {
            best = t;
            bestOrder = e.order;
            found = improved = true;
            hit.collider = c;
            hit.distance = t;
            hit.point = origin + d * t;
            hit.normal = n;
        }
        return !(improved && anyHit);
    });
    return improved;
}

bool RaycastImpl(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 const GameObject* ignoreA, const GameObject* ignoreB, bool anyHit) {
    ToBeat beat{maxDistance};
    return RaycastImpl<Among::All>(origin, direction, hit, ignoreA, ignoreB, anyHit, beat);
}

// Pushes a capsule (feet at p) out of the walls around it: boxes that rise above a step, and other
// upright bodies it shares height with.
void ResolveHorizontal(const GameObject* self, Vec3& p, float radius, float height) {
    // Whether the collider counts (after the shape test: most of those near are not touched).
    auto counts = [&](const Entry& e) { return Blocking(e.collider) && !kit::InSubtree(e.collider->gameObject(), self); };
    World().WalkNear(p, radius, self, [&](const Entry& e) -> bool {
        if (e.owner && e.owner == self) return false;  // its own body
        if (e.box) {
            const Vec3 &mn = e.mn, &mx = e.mx;
            if (mn.y >= p.y + height || mx.y <= p.y + kStepHeight) return false;  // above the head or a step
            float qx = std::clamp(p.x, mn.x, mx.x);
            float qz = std::clamp(p.z, mn.z, mx.z);
            float dx = p.x - qx, dz = p.z - qz;
            float dist2 = dx * dx + dz * dz;
            if (dist2 >= radius * radius || !counts(e)) return false;
            if (dist2 > 1e-10f) {
                float dist = std::sqrt(dist2);
                float push = radius - dist;
                p.x += dx / dist * push;
                p.z += dz / dist * push;
            } else {
                // The centre is inside the footprint: leave through the nearest side.
                float left = p.x - mn.x, right = mx.x - p.x, back = p.z - mn.z, front = mx.z - p.z;
                float m = std::min({left, right, back, front});
                if (m == left) p.x = mn.x - radius;
                else if (m == right) p.x = mx.x + radius;
                else if (m == back) p.z = mn.z - radius;
                else p.z = mx.z + radius;
            }
        } else {
            const Upright& o = e.up;
            if (IntervalGap(p.y, p.y + height, o.y0 - o.r, o.y1 + o.r) > 0.0f) return false;
            float dx = p.x - o.x, dz = p.z - o.z;
            float minDist = radius + o.r;
            float dist2 = dx * dx + dz * dz;
            if (dist2 >= minDist * minDist || !counts(e)) return false;
            if (dist2 > 1e-10f) {
                float dist = std::sqrt(dist2);
                p.x += dx / dist * (minDist - dist);
                p.z += dz / dist * (minDist - dist);
            } else {
                p.x += minDist;  // exactly on top of each other: step aside along +x
            }
        }
        return true;
    });
}

// The highest support under a capsule whose feet were at `fromY`: the ground (0) or a box top that the
// capsule's footprint overlaps and that is no higher than a step above `fromY`.
float SupportBelow(const GameObject* self, Vec3 p, float radius, float fromY) {
    float ground = 0.0f;
    float r2 = (radius - 0.02f) * (radius - 0.02f);
    World().WalkNear(p, radius, self, [&](const Entry& e) {
        if (!e.box || e.mx.y > fromY + kStepHeight || e.mx.y <= ground || !(RectDist2(p.x, p.z, e.mn, e.mx) < r2)) return false;
        if (Blocking(e.collider) && !kit::InSubtree(e.collider->gameObject(), self)) ground = e.mx.y;
        return false;  // the point stays where it is
    });
    return ground;
}

// The lowest box bottom above a capsule's head (for a jump under a ledge), or +inf.
float CeilingAbove(const GameObject* self, Vec3 p, float radius, float headY) {
    float ceiling = std::numeric_limits<float>::infinity();
    float r2 = (radius - 0.02f) * (radius - 0.02f);
    World().WalkNear(p, radius, self, [&](const Entry& e) {
        if (!e.box || e.mn.y < headY - kEps || e.mn.y >= ceiling || !(RectDist2(p.x, p.z, e.mn, e.mx) < r2)) return false;
        if (Blocking(e.collider) && !kit::InSubtree(e.collider->gameObject(), self)) ceiling = e.mn.y;
        return false;  // the point stays where it is
    });
    return ceiling;
}

void FireEntries(GameObject* self, Collider* trigger) {
    Collider* other = nullptr;
    for (const auto& comp : self->components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c) continue;
        if (!c->isTrigger) {
            other = c;
            break;
        }
        if (!other) other = c;
    }
    if (!other) return;  // a body without a collider of its own has nothing to report
    GameObject* go = trigger->gameObject();
    std::size_t n = go->components().size();
    for (std::size_t i = 0; i < n && i < go->components().size(); ++i) go->components()[i]->OnTriggerEnter(*other);
}

void UpdateTriggerShape(GameObject* self, const Upright& body) {
    if (!self) return;
    PhysicsWorld& world = World();
    world.Sync(self);  // a trigger of the body's own is passed over, its own shape is `body`
    // The triggers of this moment in creation order; an entry handler may create or remove colliders, so
    // after one the next step looks up the first after the last seen (those created meanwhile are not
    // visited).
    const auto& triggers = world.triggers();
    const std::uint64_t newest = triggers.empty() ? 0 : world[triggers.back()].order;
    for (std::size_t next = 0; next < triggers.size() && world[triggers[next]].order <= newest;) {
        const Entry& e = world[triggers[next++]];
        const std::uint64_t seen = e.order;
        Collider* t = e.collider;
        auto& occ = t->occupants;
        // Most triggers, most of the time: surely beyond the body's reach (with room for rounding), and
        // with nobody inside.
        const float reach = body.r + 1e-3f;
        if (occ.empty() && (body.x + reach < e.mn.x || body.x - reach > e.mx.x || body.z + reach < e.mn.z ||
                            body.z - reach > e.mx.z || body.y1 + reach < e.mn.y || body.y0 - reach > e.mx.y))
            continue;
        if (kit::InSubtree(t->gameObject(), self)) continue;
        const bool inside = t->Live() && UprightSeparation(body, e) < 0.0f;
        if (!inside && occ.empty()) continue;
        auto it = std::find_if(occ.begin(), occ.end(), [&](const GameObject::Ref& r) { return r.get() == self; });
        if (inside && it == occ.end()) {
            // Those gone meanwhile leave the list before it takes one more.
            occ.erase(std::remove_if(occ.begin(), occ.end(), [](const GameObject::Ref& r) { return !r; }), occ.end());
            occ.emplace_back(self);
            world.Sync();  // the handlers see every shape as it stands
            FireEntries(self, t);
            world.Sync(self);  // and may have moved or made colliders
            next = static_cast<std::size_t>(
                std::upper_bound(triggers.begin(), triggers.end(), seen,
                                 [&](std::uint64_t order, std::uint32_t s) { return order < world[s].order; }) -
                triggers.begin());
        } else if (!inside && it != occ.end()) {
            occ.erase(it);
        }
    }
}

}  // namespace

namespace kit {

const std::vector<Collider*>& SoldiersNear(const Vec3& p, float reach) {
    PhysicsWorld& world = World();
    world.Sync();  // the offset of a capsule made since the last query counts
    return world.SoldiersNear(p, reach + world.capsuleOffset());
}

void BounceOffCover(Vec3& p, Vec3& velocity, float radius) {
    PhysicsWorld& world = World();
    world.Sync();
    world.WalkNear(p, radius, nullptr, [&](const Entry& e) {
        Collider* c = e.collider;
        if (c->isTrigger || !e.box || !c->Live()) return false;
        const Vec3 &mn = e.mn, &mx = e.mx;
        Vec3 q{std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y), std::clamp(p.z, mn.z, mx.z)};
        Vec3 d = p - q;
        float l = d.Length();
        if (l >= radius) return false;
        Vec3 normal = l > 1e-5f ? d / l : Vec3{0.0f, 1.0f, 0.0f};
        if (l <= 1e-5f) q = Vec3{p.x, mx.y, p.z};
        p = q + normal * radius;
        float vn = Dot(velocity, normal);
        if (vn < 0.0f) velocity -= normal * (1.4f * vn);
        velocity *= 0.8f;
        return true;
    });
}

void BodyMoved(GameObject& o) { World().MarkSubtree(o); }

Collider* CoverInTheWay(const Vec3& origin, const Vec3& direction, float maxDistance, const GameObject* ignore) {
    // The nearest box first; then whether any upright shape comes before it (nearer, or as near and
    // older): the nearest of all is that box only when none does.
    RaycastHit box, other;
    ToBeat beat{maxDistance};
    if (!RaycastImpl<Among::Boxes>(origin, direction, box, ignore, nullptr, false, beat)) return nullptr;
    if (RaycastImpl<Among::Uprights>(origin, direction, other, ignore, nullptr, true, beat)) return nullptr;
    return box.collider;
}

}  // namespace kit

Collider::Collider() { World().Add(this); }

Collider::~Collider() { World().Remove(this); }

Vec3 Collider::WorldCenter() const {
    const GameObject* go = gameObject();
    return (go ? go->position() : Vec3{}) + center;
}

Vec3 Collider::BoundsMin() const { return WorldCenter() - HalfExtents(*this); }

Vec3 Collider::BoundsMax() const { return WorldCenter() + HalfExtents(*this); }

bool Collider::Live() const {
    const GameObject* go = gameObject();
    return enabled() && go && !go->destroyed() && go->activeInHierarchy();
}

namespace Physics {

bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, const GameObject* ignore) {
    return RaycastImpl(origin, direction, maxDistance, hit, ignore, nullptr, false);
}

std::vector<Collider*> OverlapSphere(const Vec3& center, float radius) {
    std::vector<Collider*> out;
    Upright probe{center.x, center.z, center.y, center.y, radius};
    for (Collider* c : World().Near(center, radius))
        if (Blocking(c) && UprightSeparation(probe, World().Of(*c)) <= 0.0f) out.push_back(c);
    return out;
}

Vec3 MoveCapsule(GameObject* self, const Vec3& position, const Vec3& delta, float radius, float height) {
    return MoveCapsule(self, position, delta, radius, height, nullptr);
}

Vec3 MoveCapsule(GameObject* self, const Vec3& position, const Vec3& delta, float radius, float height,
                 bool* grounded) {
    World().Sync(self);  // every look below passes over the body's own colliders
    Vec3 p = position;
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y) || !std::isfinite(delta.z)) {
        if (grounded) *grounded = p.y <= SupportBelow(self, p, radius, p.y) + kEps;
        return p;  // a broken step moves nothing rather than sending the body to infinity
    }
    float hx = delta.x, hz = delta.z;
    float hlen = std::sqrt(hx * hx + hz * hz);
    int steps = std::clamp(static_cast<int>(std::ceil(hlen / std::max(0.05f, radius * 0.5f))), 1, 64);
    float sx = hx / steps, sz = hz / steps, sy = delta.y / steps;
    bool onGround = false;
    // One gather serves every look along the way.
    World().Prefetch(p, radius, hlen, self);
    // Start out of any overlap (a body spawned against cover, or pushed by another one).
    ResolveHorizontal(self, p, radius, height);
    for (int i = 0; i < steps; ++i) {
        p.x += sx;
        p.z += sz;
        ResolveHorizontal(self, p, radius, height);
        ResolveHorizontal(self, p, radius, height);  // a second pass settles corners
        float fromY = p.y;
        p.y += sy;
        if (sy > 0.0f) {
            float ceiling = CeilingAbove(self, p, radius, fromY + height);
            if (p.y + height > ceiling) p.y = ceiling - height;
        }
        float support = SupportBelow(self, p, radius, fromY);
        if (p.y <= support + kEps) {
            p.y = support;
            onGround = true;
        } else {
            onGround = false;
        }
    }
    if (grounded) *grounded = onGround;
    if (self) {
        float r = radius;
        UpdateTriggerShape(self, Upright{p.x, p.z, p.y + r, p.y + std::max(r, height - r), r});
    }
    return p;
}

void UpdateTriggers(GameObject* self, const Vec3& center, float radius) {
    UpdateTriggerShape(self, Upright{center.x, center.z, center.y, center.y, radius});
}

bool LineOfSight(const Vec3& from, const Vec3& to, const GameObject* ignoreA, const GameObject* ignoreB) {
    Vec3 d = to - from;
    float len = d.Length();
    if (len < 1e-5f) return true;
    RaycastHit hit;
    return !RaycastImpl(from, d, len, hit, ignoreA, ignoreB, true);
}

const std::vector<Collider*>& AllColliders() { return World().colliders(); }

}  // namespace Physics

}  // namespace hm
