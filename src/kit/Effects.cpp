// The fight's effects in fixed pools: each pool is a ring over the share of its slots that the budget
// allows, whose next slot takes the newest effect unless a more important one still lives there (the
// oldest gives way when it is full). An effect keeps only how it started; where it is and how it looks at
// a moment are worked out from the game time, so nothing here needs an update of its own.
#include "platform/effects.h"

#include <algorithm>
#include <cmath>

#include "platform/timing.h"

namespace hm::effects {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTracerSpeed = 220.0f;  // m/s
constexpr float kTracerLength = 4.5f;   // m
constexpr float kTracerMinLife = 0.05f;

// 0 at its start .. 1 at its end, or a negative number when `now` is outside its life.
float LifeShare(double born, float life, double now) {
    if (life <= 0.0f || now < born) return -1.0f;
    float t = static_cast<float>(now - born) / life;
    return t < 1.0f ? t : -1.0f;
}

// How much an entry matters when the budget is full (higher: kept longer).
int Rank(const Particle& p) {
    switch (p.kind) {
        case ParticleKind::Fireball:
        case ParticleKind::MuzzleFlash: return 3;
        case ParticleKind::Smoke:
        case ParticleKind::Blood: return 2;
        case ParticleKind::Spark:
        case ParticleKind::Dust: return 1;
        case ParticleKind::Debris: return 0;
    }
    return 0;
}

// How many of a full pool's oldest entries a new one may take the place of.
constexpr int kLook = 16;

template <class T, int N>
struct Ring {
    std::array<T, N> slots{};
    int next = 0;
    int budget = N;
    // The slot for a new entry of `rank` at game time `now`: of the oldest slots (up to kLook of them,
    // round the first `budget` from the next), the first free one; else the oldest of the lowest rank
    // when that rank is no higher than the new one's; else `spare` (outside the pool).
    template <class RankOf>
    T& Take(int rank, double now, RankOf rankOf, T& spare) {
        // A free slot ranks -1; the search ends at one, or at a live entry of the lowest rank (0).
        int victim = next, victimRank = rank + 1;
        for (int k = 0, i = next; k < std::min(budget, kLook) && victimRank > 0; ++k, i = (i + 1) % budget) {
            const T& t = slots[static_cast<std::size_t>(i)];
            if (const int r = LifeShare(t.born, t.life, now) < 0.0f ? -1 : rankOf(t); r < victimRank) {
                victim = i;
                victimRank = r;
            }
        }
        if (victimRank > rank) return spare;
        next = (victim + 1) % budget;
        return slots[static_cast<std::size_t>(victim)];
    }
    T& Take(double now, T& spare) {
        return Take(0, now, [](const T&) { return 0; }, spare);
    }
    // Keeps `n` slots (at least 1); the entries beyond them end.
    void Limit(int n) {
        budget = std::clamp(n, 1, N);
        for (int i = budget; i < N; ++i) slots[static_cast<std::size_t>(i)] = T{};
        next %= budget;
    }
    void Clear() {
        slots.fill(T{});
        next = 0;
    }
};

struct ShakeSource {
    Vec3 at;
    float strength = 0.0f;
    float reach = 0.0f;
    float life = 0.0f;
    double born = 0.0;
};

struct Pools {
    Ring<Particle, kMaxParticles> particles;
    Ring<Tracer, kMaxTracers> tracers;
    Ring<Light, kMaxLights> lights;
    Ring<ShakeSource, kMaxShakes> shakes;
    // Where an effect that the budget leaves out is written (and forgotten), so that its random draws are
    // made all the same.
    Particle spareParticle;
    Tracer spareTracer;
    Light spareLight;
    ShakeSource spareShake;
    std::uint32_t random = 1;
};

Pools& P() {
    static Pools pools;
    return pools;
}

// The effects' own generator (xorshift32): never the game's random source.
float Rand01() {
    std::uint32_t& s = P().random;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s >> 8) * (1.0f / 16777216.0f);
}
float Rand(float lo, float hi) { return lo + (hi - lo) * Rand01(); }

// A direction in the half space around `n` (spread 0: along n; 1: anywhere in the half space).
Vec3 RandDir(const Vec3& n, float spread) {
    for (;;) {
        Vec3 v{Rand(-1.0f, 1.0f), Rand(-1.0f, 1.0f), Rand(-1.0f, 1.0f)};
        float l = v.Length();
        if (l < 1e-3f || l > 1.0f) continue;
        v = v / l;
        if (Dot(v, n) < 0.0f) v = -v;
        return (n * (1.0f - spread) + v * spread).Normalized();
    }
}

double Now() { return Time::time(); }

Particle& Spawn(ParticleKind kind, const Vec3& at, const Vec3& velocity, float life, float size0, float size1,
                Color color) {
    Particle fresh;
    fresh.kind = kind;
    Pools& pools = P();
    Particle& p = pools.particles.Take(Rank(fresh), Now(), Rank, pools.spareParticle);
    p = Particle{};
    p.kind = kind;
    p.origin = at;
    p.velocity = velocity;
    p.life = life;
    p.born = Now();
    p.size0 = size0;
    p.size1 = size1;
    p.color = color;
    return p;
}

// A light of an explosion (`rank` 1) or of a muzzle flash (0).
void AddLight(const Vec3& at, Color color, float range, float life, int rank) {
    Pools& pools = P();
    Light& l = pools.lights.Take(rank, Now(), [](const Light& x) { return x.rank; }, pools.spareLight);
    l = Light{at, color, range, life, Now(), rank};
}

Color Lerp(Color a, Color b, float t) {
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void Reset(std::uint32_t seed) {
    Pools& p = P();
    p.particles.Clear();
    p.tracers.Clear();
    p.lights.Clear();
    p.shakes.Clear();
    // Spread the seed's bits so that neighbouring missions do not start alike; never 0 (xorshift's fixed point).
    std::uint32_t s = seed * 2654435761u + 0x9E3779B9u;
    p.random = s ? s : 1u;
}

void Explosion(const Vec3& at, float radius) {
    const float r = std::max(radius, 0.5f);
    const Vec3 up{0.0f, 1.0f, 0.0f};
    // The fireball: a bright core and lobes that swell around it.
    Spawn(ParticleKind::Fireball, at + Vec3{0.0f, 0.3f, 0.0f}, up * 1.5f, 0.6f, 0.5f, r * 0.75f, Color{1.0f, 0.9f, 0.6f, 1.0f});
    for (int i = 0; i < 4; ++i) {
        Vec3 d = RandDir(up, 0.9f);
        Particle& p = Spawn(ParticleKind::Fireball, at + d * 0.3f + Vec3{0.0f, 0.2f, 0.0f}, d * Rand(2.0f, 4.0f),
                            Rand(0.4f, 0.65f), 0.3f, r * Rand(0.35f, 0.55f), Color{1.0f, 0.75f, 0.35f, 1.0f});
        p.drag = 3.0f;
    }
    // Smoke that rises and spreads after it.
    for (int i = 0; i < 6; ++i) {
        Vec3 d = RandDir(up, 0.8f);
        float grey = Rand(0.18f, 0.32f);
        Particle& p = Spawn(ParticleKind::Smoke, at + d * Rand(0.2f, 0.8f), d * Rand(1.0f, 2.5f), Rand(2.0f, 3.2f),
                            r * 0.2f, r * Rand(0.5f, 0.75f), Color{grey, grey, grey * 1.05f, 0.6f});
        p.gravity = -0.8f;
        p.drag = 1.2f;
    }
    // Debris flung out, falling back to the ground.
    for (int i = 0; i < 14; ++i) {
        Vec3 d = RandDir(up, 0.95f);
        float shade = Rand(0.15f, 0.35f);
        Particle& p = Spawn(ParticleKind::Debris, at + Vec3{0.0f, 0.15f, 0.0f}, d * Rand(4.0f, 9.0f), Rand(1.2f, 1.8f),
                            Rand(0.06f, 0.16f), 0.0f, Color{shade * 1.2f, shade, shade * 0.8f, 1.0f});
        p.size1 = p.size0;
        p.gravity = 14.0f;
        p.spin = Rand(-540.0f, 540.0f);
    }
    for (int i = 0; i < 12; ++i) {
        Particle& p = Spawn(ParticleKind::Spark, at + Vec3{0.0f, 0.2f, 0.0f}, RandDir(up, 1.0f) * Rand(8.0f, 16.0f),
                            Rand(0.3f, 0.55f), 0.07f, 0.03f, Color{1.0f, 0.8f, 0.4f, 1.0f});
        p.gravity = 9.8f;
        p.drag = 1.5f;
    }
    AddLight(at + Vec3{0.0f, 1.0f, 0.0f}, Color{1.0f, 0.6f, 0.25f, 1.0f}, r * 2.8f, 0.45f, 1);
    ShakeSource& s = P().shakes.Take(Now(), P().spareShake);
    s = ShakeSource{at, 1.0f, r * 6.0f, 0.7f, Now()};
}

void Impact(const Vec3& at, const Vec3& normal, Surface surface) {
    const Vec3 n = normal.Length() > 0.5f ? normal.Normalized() : Vec3{0.0f, 1.0f, 0.0f};
    switch (surface) {
        case Surface::Cover:
            for (int i = 0; i < 5; ++i) {
                Particle& p = Spawn(ParticleKind::Spark, at + n * 0.02f, RandDir(n, 0.7f) * Rand(3.0f, 7.0f), Rand(0.15f, 0.3f),
                                    0.05f, 0.02f, Color{1.0f, 0.85f, 0.45f, 1.0f});
                p.gravity = 9.8f;
            }
            Spawn(ParticleKind::Dust, at + n * 0.05f, n * 0.6f, 0.45f, 0.08f, 0.35f, Color{0.55f, 0.52f, 0.48f, 0.55f});
            break;
        case Surface::Ground:
            for (int i = 0; i < 3; ++i) {
                Particle& p = Spawn(ParticleKind::Dust, at + n * 0.05f, RandDir(n, 0.5f) * Rand(0.5f, 1.5f), Rand(0.5f, 0.8f),
                                    0.1f, Rand(0.4f, 0.6f), Color{0.68f, 0.62f, 0.52f, 0.55f});
                p.drag = 2.0f;
            }
            break;
        case Surface::Flesh:
            for (int i = 0; i < 6; ++i) {
                Particle& p = Spawn(ParticleKind::Blood, at + n * 0.03f, RandDir(n, 0.6f) * Rand(1.0f, 3.0f), Rand(0.25f, 0.4f),
                                    0.06f, 0.11f, Color{0.55f, 0.03f, 0.03f, 1.0f});
                p.gravity = 9.8f;
            }
            break;
    }
}

void MuzzleFlash(const Vec3& muzzle, const Vec3& direction) {
    const Vec3 d = direction.Normalized();
    Particle& p = Spawn(ParticleKind::MuzzleFlash, muzzle + d * 0.05f, Vec3{}, 0.06f, 0.32f, 0.16f,
                        Color{1.0f, 0.85f, 0.4f, 1.0f});
    p.spin = Rand(0.0f, 360.0f);  // the star's turn, fixed for its short life
    AddLight(muzzle + d * 0.2f, Color{1.0f, 0.75f, 0.4f, 1.0f}, 5.0f, 0.07f, 0);
}

void AddTracer(const Vec3& from, const Vec3& to) {
    Tracer& t = P().tracers.Take(Now(), P().spareTracer);
    float dist = Distance(from, to);
    t = Tracer{from, to, std::max(kTracerMinLife, dist / kTracerSpeed), Now()};
}

float Draw(float lo, float hi) { return Rand(lo, hi); }

void SetBudget(int particles) {
    Pools& p = P();
    p.particles.Limit(particles);
    const int share = p.particles.budget;
    p.tracers.Limit(std::max(4, kMaxTracers * share / kMaxParticles));
    p.lights.Limit(std::max(2, kMaxLights * share / kMaxParticles));
}

int Budget() { return P().particles.budget; }
int TracerBudget() { return P().tracers.budget; }
int LightBudget() { return P().lights.budget; }

const std::array<Particle, kMaxParticles>& Particles() { return P().particles.slots; }
const std::array<Tracer, kMaxTracers>& Tracers() { return P().tracers.slots; }
const std::array<Light, kMaxLights>& Lights() { return P().lights.slots; }

int LiveParticles(double now) {
    int n = 0;
    for (const Particle& p : P().particles.slots) n += LifeShare(p.born, p.life, now) >= 0.0f;
    return n;
}

int LiveCount(double now) {
    int n = LiveParticles(now);
    for (const Tracer& t : P().tracers.slots) n += LifeShare(t.born, t.life, now) >= 0.0f;
    for (const Light& l : P().lights.slots) n += LifeShare(l.born, l.life, now) >= 0.0f;
    return n;
}

bool Sample(const Particle& p, double now, ParticleSample& out) {
    const float share = LifeShare(p.born, p.life, now);
    if (share < 0.0f) return false;
    const float t = static_cast<float>(now - p.born);
    // Speed lost to drag, then gravity: v0 (1 - e^(-kt)) / k - g t^2 / 2.
    const float carried = p.drag > 0.0f ? (1.0f - std::exp(-p.drag * t)) / p.drag : t;
    const float decay = p.drag > 0.0f ? std::exp(-p.drag * t) : 1.0f;
    Vec3 pos = p.origin + p.velocity * carried;
    pos.y -= 0.5f * p.gravity * t * t;
    Vec3 vel = p.velocity * decay;
    vel.y -= p.gravity * t;
    float angle = p.spin * t;
    if (p.kind == ParticleKind::Debris) {
        // It lands where its fall meets the ground and lies there.
        const float rest = p.size0 * 0.5f;
        const float vy = p.velocity.y, h = p.origin.y - rest;
        const float land = p.gravity > 0.0f ? (vy + std::sqrt(std::max(0.0f, vy * vy + 2.0f * p.gravity * h))) / p.gravity : 1e9f;
        if (t >= land) {
            pos = p.origin + p.velocity * land;
            pos.y = rest;
            vel = Vec3{};
            angle = p.spin * land;
        }
    }
    out.kind = p.kind;
    out.position = pos;
    out.velocity = vel;
    out.angle = angle;
    const float fade = 1.0f - share;
    switch (p.kind) {
        case ParticleKind::Fireball: {
            const float grow = 1.0f - fade * fade * fade;
            out.size = p.size0 + (p.size1 - p.size0) * grow;
            Color c = share < 0.35f ? Lerp(p.color, Color{1.0f, 0.5f, 0.12f, 1.0f}, share / 0.35f)
                                    : Lerp(Color{1.0f, 0.5f, 0.12f, 1.0f}, Color{0.45f, 0.12f, 0.05f, 1.0f}, (share - 0.35f) / 0.65f);
            c.a = 0.95f * std::pow(fade, 1.3f);
            out.color = c;
            out.emissive = 1.0f;
            break;
        }
        case ParticleKind::Smoke:
            out.size = p.size0 + (p.size1 - p.size0) * std::sqrt(share);
            out.color = p.color;
            out.color.a = p.color.a * std::sin(kPi * std::min(1.0f, share * 1.6f + 0.1f)) * fade;
            out.emissive = 0.0f;
            break;
        case ParticleKind::Debris:
            out.size = p.size0;
            out.color = p.color;
            out.color.a = share < 0.8f ? 1.0f : (1.0f - share) / 0.2f;
            out.emissive = 0.0f;
            break;
        case ParticleKind::Spark:
        case ParticleKind::MuzzleFlash:
            out.size = p.size0 + (p.size1 - p.size0) * share;
            out.color = p.color;
            out.color.a = p.color.a * fade;
            out.emissive = 1.0f;
            if (p.kind == ParticleKind::MuzzleFlash) out.angle = p.spin;
            break;
        case ParticleKind::Dust:
        case ParticleKind::Blood:
            out.size = p.size0 + (p.size1 - p.size0) * std::sqrt(share);
            out.color = p.color;
            out.color.a = p.color.a * fade;
            out.emissive = 0.0f;
            break;
    }
    return true;
}

bool Sample(const Tracer& tr, double now, TracerSample& out) {
    const float share = LifeShare(tr.born, tr.life, now);
    if (share < 0.0f) return false;
    const float dist = Distance(tr.from, tr.to);
    if (dist < 1e-3f) return false;
    const Vec3 dir = (tr.to - tr.from) / dist;
    const float age = static_cast<float>(now - tr.born);
    // The streak leaves the muzzle at its full length and runs to the shot's end.
    const float front = std::min(dist, kTracerLength + kTracerSpeed * age);
    const float back = std::clamp(front - kTracerLength, 0.0f, dist);
    out.head = tr.from + dir * front;
    out.tail = tr.from + dir * back;
    out.intensity = 1.0f - 0.5f * share;
    return true;
}

bool Sample(const Light& l, double now, LightSample& out) {
    const float share = LifeShare(l.born, l.life, now);
    if (share < 0.0f) return false;
    const float k = (1.0f - share) * (1.0f - share);
    out.position = l.position;
    out.color = Color{l.color.r * k, l.color.g * k, l.color.b * k, 1.0f};
    out.range = l.range;
    return true;
}

Shake CameraShake(const Vec3& eye, double now) {
    float amount = 0.0f;
    for (const ShakeSource& s : P().shakes.slots) {
        const float share = LifeShare(s.born, s.life, now);
        if (share < 0.0f || s.reach <= 0.0f) continue;
        const float near = std::clamp(1.0f - Distance(eye, s.at) / s.reach, 0.0f, 1.0f);
        amount += s.strength * near * near * (1.0f - share) * (1.0f - share);
    }
    Shake out;
    if (amount <= 0.0f) return out;
    amount = std::min(amount, 1.5f);
    const float t = static_cast<float>(now);
    out.offset = Vec3{std::sin(t * 61.0f + 1.3f), 0.6f * std::sin(t * 53.0f + 0.4f), std::sin(t * 47.0f + 2.1f)} *
                 (0.09f * amount);
    out.pitch = 2.2f * amount * std::sin(t * 43.0f);
    out.yaw = 1.6f * amount * std::sin(t * 37.0f + 0.7f);
    return out;
}

}  // namespace hm::effects
