// The look of a fight: fireballs, smoke and debris of explosions, sparks, dust and blood where shots
// land, muzzle flashes, tracers, flashes of light and the camera's shake. The first-person kit starts
// them from its shots and explosions and keeps them in fixed pools outside the scene's objects; the
// front-end draws them.
//
// Every effect is a function of the game time since it began: it plays the same headless and in a
// window, stands still while the game is frozen, and changes nothing the game reads. The pools never
// grow, and the front-end may let only a share of them live at once (its budget): when the share is
// full, a new effect takes the place of the oldest that is no more important than it is. The effects' own
// random draws come from a generator of their own, seeded by Reset, never from the game's random source,
// and they are the same whatever the budget.
#pragma once

#include <array>
#include <cstdint>

#include "platform/math.h"

namespace hm::effects {

enum class ParticleKind : std::uint8_t { Fireball, Smoke, Debris, Spark, Dust, Blood, MuzzleFlash };

// What a shot struck.
enum class Surface : std::uint8_t { Cover, Ground, Flesh };

struct Particle {
    ParticleKind kind = ParticleKind::Spark;
    Vec3 origin;
    Vec3 velocity;     // m/s at its start
    float gravity = 0.0f;  // m/s^2 pulling it down (smoke: negative, it rises)
    float drag = 0.0f;     // share of its speed lost per second
    float size0 = 0.1f, size1 = 0.1f;  // diameter at its start and at its end
    float life = 0.0f;     // seconds; 0: a free slot
    double born = 0.0;     // game time
    Color color;
    float spin = 0.0f;     // degrees per second (debris)
};

// A particle as it is seen at a moment.
struct ParticleSample {
    ParticleKind kind = ParticleKind::Spark;
    Vec3 position;
    Vec3 velocity;
    float size = 0.0f;
    float angle = 0.0f;  // degrees about its own axis
    Color color;         // its alpha fades out over its life
    float emissive = 0.0f;
};

// A bullet's streak of light flying from the muzzle to where the shot ends.
struct Tracer {
    Vec3 from, to;
    float life = 0.0f;  // 0: a free slot
    double born = 0.0;
};

struct TracerSample {
    Vec3 head, tail;  // the streak's front and back
    float intensity = 0.0f;
};

// A brief light (a muzzle flash, an explosion) on the surfaces near it.
struct Light {
    Vec3 position;
    Color color;
    float range = 0.0f;
    float life = 0.0f;  // 0: a free slot
    double born = 0.0;
    int rank = 0;  // 1: an explosion's, kept before a muzzle flash's (0) when the budget is full
};

struct LightSample {
    Vec3 position;
    Color color;  // its colour times its strength now
    float range = 0.0f;
};

// The camera's shake from explosions near it: an offset of the eye and a turn of the view.
struct Shake {
    Vec3 offset;        // metres
    float pitch = 0.0f;  // degrees
    float yaw = 0.0f;
};

// The fixed size of each pool.
inline constexpr int kMaxParticles = 512;
inline constexpr int kMaxTracers = 64;
inline constexpr int kMaxLights = 16;
inline constexpr int kMaxShakes = 8;

// Empties the pools and seeds the effects' own random draws (a mission seeds with its number). The
// budget stays as it was.
void Reset(std::uint32_t seed);

// The front-end's budget: how many particles may be alive at once, 1 to kMaxParticles (at first all of
// them); the tracers and lights get the same share of their pools, at least 4 tracers and 2 lights. What
// lives beyond a lowered budget ends at once. Within it, a new particle takes the place of the oldest
// that is no more important than it is (fireballs and muzzle flashes come first, then smoke and blood,
// then sparks and dust, and debris last) and is left out when all of them are more important; an
// explosion's light outranks a muzzle flash's.
void SetBudget(int particles);
int Budget();
int TracerBudget();
int LightBudget();

// A grenade's explosion: a fireball that grows and fades, smoke, debris, sparks, a flash of light and a
// shake of the camera that falls with the distance from it.
void Explosion(const Vec3& at, float radius);
// A shot's end where it struck: sparks on cover, dust on the floor, blood on a body. `normal` faces out
// of the struck surface.
void Impact(const Vec3& at, const Vec3& normal, Surface surface);
// A shot leaving a muzzle: the flash at the muzzle and its light.
void MuzzleFlash(const Vec3& muzzle, const Vec3& direction);
// A tracer from the muzzle to the shot's end.
void AddTracer(const Vec3& from, const Vec3& to);
// A uniform draw in [lo, hi) from the effects' own random source (where a missed shot flies).
float Draw(float lo, float hi);

// The pools as they are (free slots included: Sample tells the live ones).
const std::array<Particle, kMaxParticles>& Particles();
const std::array<Tracer, kMaxTracers>& Tracers();
const std::array<Light, kMaxLights>& Lights();
// The effects live at game time `now`, over all pools; the particles alone.
int LiveCount(double now);
int LiveParticles(double now);

// Each entry as seen at game time `now`; false when it is not live then.
bool Sample(const Particle& p, double now, ParticleSample& out);
bool Sample(const Tracer& t, double now, TracerSample& out);
bool Sample(const Light& l, double now, LightSample& out);
// The shake of a camera whose eye is at `eye`, at game time `now`.
Shake CameraShake(const Vec3& eye, double now);

}  // namespace hm::effects
