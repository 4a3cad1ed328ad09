// Simple collision for the arena: boxes (axis-aligned), spheres and upright capsules. Every query walks
// the list of colliders in creation order, which keeps results deterministic (ties go to the older
// collider). A mission holds a few dozen boxes and up to ~25 enemies, so a plain list is fast enough.
#include "platform/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/KitUtil.h"

namespace hm {

namespace {

std::vector<Collider*>& Registry() {
    static std::vector<Collider*> colliders;
    return colliders;
}

constexpr float kStepHeight = 0.35f;  // a ledge this low is walked onto, not blocked by
constexpr float kEps = 1e-4f;

// Upright shapes (sphere, capsule) as a vertical segment [y0, y1] at (x, z) swept by a radius.
struct Upright {
    float x, z, y0, y1, r;
};

Upright UprightOf(const Collider& c) {
    Vec3 w = c.WorldCenter();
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

// Distance between a vertical segment with radius and a collider's shape, minus both radii (<= 0: overlap).
float UprightSeparation(const Upright& u, const Collider& c) {
    if (c.shape == ColliderShape::Box) {
        Vec3 mn = c.BoundsMin(), mx = c.BoundsMax();
        float dxz2 = RectDist2(u.x, u.z, mn, mx);
        float dy = IntervalGap(u.y0, u.y1, mn.y, mx.y);
        return std::sqrt(dxz2 + dy * dy) - u.r;
    }
    Upright o = UprightOf(c);
    float dx = u.x - o.x, dz = u.z - o.z;
    float dy = IntervalGap(u.y0, u.y1, o.y0, o.y1);
    return std::sqrt(dx * dx + dz * dz + dy * dy) - u.r - o.r;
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

bool RaycastImpl(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 const GameObject* ignoreA, const GameObject* ignoreB) {
    Vec3 d = direction.Normalized();
    if (d.Length() < 0.5f) return false;
    bool found = false;
    float best = maxDistance;
    for (Collider* c : Registry()) {
        if (!Blocking(c)) continue;
        const GameObject* go = c->gameObject();
        if (kit::InSubtree(go, ignoreA) || kit::InSubtree(go, ignoreB)) continue;
        float t = 0.0f;
        Vec3 n;
        bool ok = false;
        if (c->shape == ColliderShape::Box) {
            ok = RayBox(origin, d, c->BoundsMin(), c->BoundsMax(), t, n);
        } else {
            ok = RayUpright(origin, d, UprightOf(*c), t, n);
        }
        if (ok && t <= best && (!found || t < best)) {
            best = t;
            found = true;
            hit.collider = c;
            hit.distance = t;
            hit.point = origin + d * t;
            hit.normal = n;
        }
    }
    return found;
}

// Pushes a capsule (feet at p) out of the walls around it: boxes that rise above a step, and other
// upright bodies it shares height with.
void ResolveHorizontal(const GameObject* self, Vec3& p, float radius, float height) {
    for (Collider* c : Registry()) {
        if (!Blocking(c) || kit::InSubtree(c->gameObject(), self)) continue;
        if (c->shape == ColliderShape::Box) {
            Vec3 mn = c->BoundsMin(), mx = c->BoundsMax();
            if (mn.y >= p.y + height || mx.y <= p.y + kStepHeight) continue;  // above the head or a step
            float qx = std::clamp(p.x, mn.x, mx.x);
            float qz = std::clamp(p.z, mn.z, mx.z);
            float dx = p.x - qx, dz = p.z - qz;
            float dist2 = dx * dx + dz * dz;
            if (dist2 >= radius * radius) continue;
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
            Upright o = UprightOf(*c);
            if (IntervalGap(p.y, p.y + height, o.y0 - o.r, o.y1 + o.r) > 0.0f) continue;
            float dx = p.x - o.x, dz = p.z - o.z;
            float minDist = radius + o.r;
            float dist2 = dx * dx + dz * dz;
            if (dist2 >= minDist * minDist) continue;
            if (dist2 > 1e-10f) {
                float dist = std::sqrt(dist2);
                p.x += dx / dist * (minDist - dist);
                p.z += dz / dist * (minDist - dist);
            } else {
                p.x += minDist;  // exactly on top of each other: step aside along +x
            }
        }
    }
}

// The highest support under a capsule whose feet were at `fromY`: the ground (0) or a box top that the
// capsule's footprint overlaps and that is no higher than a step above `fromY`.
float SupportBelow(const GameObject* self, const Vec3& p, float radius, float fromY) {
    float ground = 0.0f;
    float r2 = (radius - 0.02f) * (radius - 0.02f);
    for (Collider* c : Registry()) {
        if (!Blocking(c) || c->shape != ColliderShape::Box || kit::InSubtree(c->gameObject(), self)) continue;
        Vec3 mn = c->BoundsMin(), mx = c->BoundsMax();
        if (mx.y > fromY + kStepHeight || mx.y <= ground) continue;
        if (RectDist2(p.x, p.z, mn, mx) < r2) ground = mx.y;
    }
    return ground;
}

// The lowest box bottom above a capsule's head (for a jump under a ledge), or +inf.
float CeilingAbove(const GameObject* self, const Vec3& p, float radius, float headY) {
    float ceiling = std::numeric_limits<float>::infinity();
    float r2 = (radius - 0.02f) * (radius - 0.02f);
    for (Collider* c : Registry()) {
        if (!Blocking(c) || c->shape != ColliderShape::Box || kit::InSubtree(c->gameObject(), self)) continue;
        Vec3 mn = c->BoundsMin(), mx = c->BoundsMax();
        if (mn.y < headY - kEps || mn.y >= ceiling) continue;
        if (RectDist2(p.x, p.z, mn, mx) < r2) ceiling = mn.y;
    }
    return ceiling;
}

void FireEntries(GameObject* self, Collider* trigger) {
    Collider* other = nullptr;
    for (Collider* c : self->GetComponents<Collider>()) {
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
    // Copy: an entry handler may create or remove colliders.
    std::vector<Collider*> triggers;
    for (Collider* c : Registry())
        if (c->isTrigger) triggers.push_back(c);
    const auto& live = Registry();
    for (Collider* t : triggers) {
        if (std::find(live.begin(), live.end(), t) == live.end()) continue;  // removed meanwhile
        if (kit::InSubtree(t->gameObject(), self)) continue;
        auto& occ = t->occupants;
        occ.erase(std::remove_if(occ.begin(), occ.end(), [](const GameObject::Ref& r) { return !r; }), occ.end());
        auto it = std::find_if(occ.begin(), occ.end(), [&](const GameObject::Ref& r) { return r.get() == self; });
        bool inside = t->Live() && UprightSeparation(body, *t) < 0.0f;
        if (inside && it == occ.end()) {
            occ.emplace_back(self);
            FireEntries(self, t);
        } else if (!inside && it != occ.end()) {
            occ.erase(it);
        }
    }
}

}  // namespace

Collider::Collider() { Registry().push_back(this); }

Collider::~Collider() {
    auto& reg = Registry();
    reg.erase(std::remove(reg.begin(), reg.end(), this), reg.end());
}

Vec3 Collider::WorldCenter() const {
    const GameObject* go = gameObject();
    return (go ? go->position() : Vec3{}) + center;
}

Vec3 Collider::BoundsMin() const {
    Vec3 c = WorldCenter();
    switch (shape) {
        case ColliderShape::Box: return c - size * 0.5f;
        case ColliderShape::Sphere: return c - Vec3{radius, radius, radius};
        case ColliderShape::Capsule: return c - Vec3{radius, std::max(height * 0.5f, radius), radius};
    }
    return c;
}

Vec3 Collider::BoundsMax() const {
    Vec3 c = WorldCenter();
    switch (shape) {
        case ColliderShape::Box: return c + size * 0.5f;
        case ColliderShape::Sphere: return c + Vec3{radius, radius, radius};
        case ColliderShape::Capsule: return c + Vec3{radius, std::max(height * 0.5f, radius), radius};
    }
    return c;
}

bool Collider::Live() const {
    const GameObject* go = gameObject();
    return enabled() && go && !go->destroyed() && go->activeInHierarchy();
}

namespace Physics {

bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, const GameObject* ignore) {
    return RaycastImpl(origin, direction, maxDistance, hit, ignore, nullptr);
}

std::vector<Collider*> OverlapSphere(const Vec3& center, float radius) {
    std::vector<Collider*> out;
    Upright probe{center.x, center.z, center.y, center.y, radius};
    for (Collider* c : Registry())
        if (Blocking(c) && UprightSeparation(probe, *c) <= 0.0f) out.push_back(c);
    return out;
}

Vec3 MoveCapsule(GameObject* self, const Vec3& position, const Vec3& delta, float radius, float height) {
    return MoveCapsule(self, position, delta, radius, height, nullptr);
}

Vec3 MoveCapsule(GameObject* self, const Vec3& position, const Vec3& delta, float radius, float height,
                 bool* grounded) {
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
    return !RaycastImpl(from, d, len, hit, ignoreA, ignoreB);
}

const std::vector<Collider*>& AllColliders() { return Registry(); }

}  // namespace Physics

}  // namespace hm
