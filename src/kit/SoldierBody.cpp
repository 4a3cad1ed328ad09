// The soldier's parts, uniforms and animation. Heights are metres above the feet in the soldier's own
// axes (x right, z forward). The head and the torso's hit shapes stay where the aim of the player and the
// bot expect them (the head at 1.62, the chest at 1.0); the limbs' upright capsules follow their pivots.
#include "kit/SoldierBody.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kit/KitUtil.h"
#include "platform/effects.h"
#include "platform/fpskit.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/timing.h"

namespace hm::kit {

namespace {

constexpr float kHipHeight = 0.9f;
constexpr float kHipSide = 0.11f;
constexpr float kShoulderHeight = 1.36f;
constexpr float kShoulderSide = 0.29f;
constexpr float kHeadHeight = 1.62f;
constexpr float kLegLength = 0.88f;
constexpr float kArmLength = 0.6f;
constexpr float kStride = 1.7f;       // metres walked per full cycle
constexpr float kFullSwing = 3.2f;    // the speed at which the legs swing their widest
constexpr float kFlinchTime = 0.3f;
constexpr float kRecoilTime = 0.12f;
constexpr float kFallTime = 0.75f;
// The swing (degrees either way) within which the sine of a leg's pitch is odd and its cosine even to the
// bit, as the C libraries work them out near zero.
constexpr float kMirroredSwing = 40.0f;

struct Uniform {
    Color jacket, trousers, vest, helmet, boots, belt, pack, skin, hands, cap;
};

constexpr Uniform kDesert{{0.66f, 0.56f, 0.40f, 1}, {0.58f, 0.49f, 0.35f, 1}, {0.44f, 0.40f, 0.27f, 1},
                          {0.55f, 0.48f, 0.33f, 1}, {0.30f, 0.24f, 0.17f, 1}, {0.25f, 0.20f, 0.14f, 1},
                          {0.48f, 0.42f, 0.30f, 1}, {0.80f, 0.60f, 0.46f, 1}, {0.80f, 0.60f, 0.46f, 1},
                          {0.52f, 0.13f, 0.12f, 1}};
constexpr Uniform kSnow{{0.86f, 0.88f, 0.90f, 1}, {0.74f, 0.76f, 0.80f, 1}, {0.30f, 0.33f, 0.36f, 1},
                        {0.92f, 0.93f, 0.95f, 1}, {0.16f, 0.16f, 0.18f, 1}, {0.20f, 0.20f, 0.22f, 1},
                        {0.78f, 0.80f, 0.83f, 1}, {0.82f, 0.64f, 0.52f, 1}, {0.20f, 0.20f, 0.22f, 1},
                        {0.18f, 0.22f, 0.34f, 1}};

Color Shade(Color c, float k) { return Color{c.r * k, c.g * k, c.b * k, c.a}; }

struct LookState {
    int world = 1;
    int made = 0;
};

LookState& Looks() {
    static LookState s;
    return s;
}

GameObject* Part(const char* name, GameObject* parent, Vec3 at, int renderers) {
    GameObject* o = CreateObject(name, parent);
    o->localPosition = at;
    for (int i = 0; i < renderers; ++i) o->AddComponent<MeshRenderer>();
    return o;
}

// An upright capsule hit location hanging below its part's pivot.
void LimbCollider(GameObject* part, CharacterDamage* health, float radius, float length) {
    auto* c = part->AddComponent<Collider>();
    c->shape = ColliderShape::Capsule;
    c->radius = radius;
    c->height = length;
    c->center = Vec3{0.0f, -length * 0.5f, 0.0f};  // hanging straight down; the pose moves it
    auto* ld = part->AddComponent<LocationDamage>();
    ld->characterDamage = health;
    ld->damageFactor = 1.0f;
}

void Set(MeshRenderer* r, Primitive p, Vec3 scale, Color color, Vec3 offset = {}) {
    r->primitive = p;
    r->scale = scale;
    r->color = color;
    r->offset = offset;
}

std::array<MeshRenderer*, 4> Renderers(GameObject* o) {
    std::array<MeshRenderer*, 4> out{};
    std::size_t n = 0;
    for (const auto& c : o->components())
        if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && n < out.size()) out[n++] = r;
    return out;
}

// The sine and cosine of an angle in radians. An angle of zero (most of a pose's) costs no trigonometry:
// its sine is the angle itself and its cosine 1, exactly.
void SinCos(float a, float& s, float& c) {
    if (a == 0.0f) {
        s = a;
        c = 1.0f;
    } else {
        s = std::sin(a);
        c = std::cos(a);
    }
}

// The sine and cosine of `deg` from `kept`, worked out again (and kept) when the angle is another.
[[gnu::always_inline]] inline void SinCosKept(KeptTrig& kept, float deg, float& s, float& c) {
    if (!SameBits(deg, kept.angle)) {
        kept.angle = deg;
        SinCos(Rad(deg), kept.s, kept.c);
    }
    s = kept.s;
    c = kept.c;
}
// An arm's turn across the body holds while its aim does (and is the same for every soldier at the low
// ready).
KeptTrig g_armYaw[2];  // left, right

// A turn by Euler angles in degrees, in the engine's order (yaw, then pitch, then roll), from the sines
// and cosines of its angles.
struct Turn {
    float m[3][3];  // worked out once for every point the turn is applied to
    Turn(float sx, float cx, float sy, float cy, float sz, float cz) {
        m[0][0] = cy * cz + sy * sx * sz;
        m[0][1] = -cy * sz + sy * sx * cz;
        m[0][2] = sy * cx;
        m[1][0] = cx * sz;
        m[1][1] = cx * cz;
        m[1][2] = sx;  // subtracted
        m[2][0] = -sy * cz + cy * sx * sz;
        m[2][1] = sy * sz + cy * sx * cz;
        m[2][2] = cy * cx;
    }
    Vec3 operator()(const Vec3& v) const {
        return Vec3{m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y - m[1][2] * v.z,
                    m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
};

// A limb's angles (degrees) with the sines and cosines of their pitch and yaw; the roll's are worked out
// only when it is not zero.
struct LimbTrig {
    Vec3 e;
    float sx, cx, sy, cy;
};

// Where the middle of a limb hanging `down` metres from its pivot lies from the pivot, in the world's
// axes: the limb's own turn, then the soldier's facing (the sine and cosine of its yaw). For a limb with
// no roll (as posed) only the terms that multiply no zero are worked out: the others can change only the
// sign of a zero in the answer, so an answer with no zero, NaN or infinity in it is the whole turn's to the
// bit. Any other is worked out by the whole turn.
Vec3 LimbMiddle(const LimbTrig& t, float down, float sf, float cf) {
    if (t.e.z == 0.0f) {
        const float x = t.sy * t.sx * down, y = t.cx * down, z = t.cy * t.sx * down;
        const Vec3 out{cf * x + sf * z, y, -sf * x + cf * z};
        // Their product is a normal number only when none of them is a zero, a NaN or infinite (one that
        // is too small or too large for a float only sends a sound answer the long way).
        if (std::isnormal(out.x * out.y * out.z)) return out;
    }
    float sz, cz;
    SinCos(Rad(t.e.z), sz, cz);
    const Turn limb(t.sx, t.cx, t.sy, t.cy, sz, cz);
    const float s0 = Rad(0.0f);  // a facing has no pitch nor roll
    return Turn(s0, 1.0f, sf, cf, s0, 1.0f)(limb(Vec3{0.0f, down, 0.0f}));
}

// std::fmod(x, y) for y > 0, without the division when x lies in [0, y) already (fmod is exact: it then
// gives x itself), as a walk's phase mostly does.
float Wrap(float x, float y) { return x >= 0.0f && x < y ? x : std::fmod(x, y); }

float Ease(float from, float to, float rate, float dt) { return from + (to - from) * std::min(1.0f, rate * dt); }
Vec3 Mix(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// 0 .. 1 .. 0 over `length` seconds after `since` (game time); 0 outside.
float Pulse(double since, float length) {
    if (since < 0.0) return 0.0f;
    const float t = static_cast<float>(Time::time() - since);
    return t >= 0.0f && t < length ? std::sin(kPi * t / length) : 0.0f;
}

}  // namespace

SoldierLook NextSoldierLook() {
    LookState& s = Looks();
    const int n = s.made++;
    SoldierLook look;
    look.world = s.world;
    look.rank = n % 4 == 1 ? SoldierRank::Heavy : n % 6 == 3 ? SoldierRank::Officer : SoldierRank::Rifleman;
    return look;
}

void StartSoldierLooks(int world) {
    Looks().world = world == 2 ? 2 : 1;
    Looks().made = 0;
}

GameObject* BuildSoldierParts(GameObject* root, CharacterDamage* health, const SoldierLook& look) {
    GameObject* pivot = health ? root : CreateObject("Body", root);
    auto* body = root->AddComponent<SoldierBody>();
    body->dead = !health;
    body->pivot = pivot;
    body->head = Part("Head", pivot, Vec3{0.0f, kHeadHeight, 0.0f}, 3);
    if (health) {
        auto* headCol = body->head->AddComponent<Collider>();
        headCol->shape = ColliderShape::Sphere;
        headCol->radius = 0.2f;
        auto* headPart = body->head->AddComponent<LocationDamage>();
        headPart->characterDamage = health;
        headPart->damageFactor = 2.5f;
        headPart->headShot = AudioClip{"headshot"};
    }
    body->torso = Part("Torso", pivot, Vec3{0.0f, kHipHeight, 0.0f}, 4);
    body->armL = Part("ArmL", pivot, Vec3{-kShoulderSide, kShoulderHeight, 0.0f}, 2);
    body->armR = Part("ArmR", pivot, Vec3{kShoulderSide, kShoulderHeight, 0.0f}, 2);
    body->legL = Part("LegL", pivot, Vec3{-kHipSide, kHipHeight, 0.0f}, 2);
    body->legR = Part("LegR", pivot, Vec3{kHipSide, kHipHeight, 0.0f}, 2);
    body->gun = Part("Gun", pivot, Vec3{0.16f, 1.06f, 0.36f}, 4);
    if (health) {
        for (GameObject* arm : {body->armL, body->armR}) LimbCollider(arm, health, 0.08f, kArmLength + 0.04f);
        for (GameObject* leg : {body->legL, body->legR}) LimbCollider(leg, health, 0.11f, kLegLength);
    }
    body->Dress(look);
    return pivot;
}

// ---------------------------------------------------------------------------------------------------
// SoldierBody

void SoldierBody::Dress(const SoldierLook& l) {
    look = l;
    const Uniform& u = l.world == 2 ? kSnow : kDesert;
    const bool heavy = l.rank == SoldierRank::Heavy, officer = l.rank == SoldierRank::Officer;
    const float w = heavy ? 1.14f : officer ? 0.96f : 1.0f;
    const Color jacket = officer ? Shade(u.jacket, 0.72f) : u.jacket;
    const Color dark{0.10f, 0.10f, 0.11f, 1.0f};

    auto hd = Renderers(head);
    Set(hd[0], Primitive::Sphere, Vec3{0.28f, 0.32f, 0.30f}, u.skin);
    if (officer) {
        Set(hd[1], Primitive::Cylinder, Vec3{0.31f, 0.05f, 0.33f}, u.cap, Vec3{0.0f, 0.13f, 0.0f});
        Set(hd[2], Primitive::Cube, Vec3{0.22f, 0.02f, 0.11f}, Shade(u.cap, 0.5f), Vec3{0.0f, 0.09f, 0.17f});
    } else {
        const Color helmet = heavy ? Shade(u.vest, 0.8f) : u.helmet;
        Set(hd[1], Primitive::Sphere, Vec3{0.36f, 0.24f, 0.38f} * (heavy ? 1.1f : 1.0f), helmet, Vec3{0.0f, 0.08f, 0.0f});
        if (heavy) Set(hd[2], Primitive::Cube, Vec3{0.30f, 0.07f, 0.05f}, dark, Vec3{0.0f, 0.02f, 0.16f});  // the visor
        else Set(hd[2], Primitive::Cube, Vec3{0.20f, 0.08f, 0.18f}, jacket, Vec3{0.0f, -0.19f, 0.0f});  // the collar
    }

    auto ts = Renderers(torso);
    Set(ts[0], Primitive::Cube, Vec3{0.42f * w, 0.52f, 0.24f * w}, jacket, Vec3{0.0f, 0.27f, 0.0f});
    if (officer)  // a cross strap instead of the webbing
        Set(ts[1], Primitive::Cube, Vec3{0.44f * w, 0.06f, 0.26f * w}, u.belt, Vec3{0.0f, 0.36f, 0.0f});
    else
        Set(ts[1], Primitive::Cube, Vec3{0.46f * w, 0.30f, 0.29f * w}, heavy ? Shade(u.vest, 0.6f) : u.vest, Vec3{0.0f, 0.33f, 0.0f});
    Set(ts[2], Primitive::Cube, Vec3{0.44f * w, 0.07f, 0.26f * w}, u.belt, Vec3{0.0f, 0.02f, 0.0f});
    Set(ts[3], Primitive::Cube, Vec3{0.34f, 0.36f, 0.14f} * (heavy ? 1.2f : officer ? 0.6f : 1.0f), u.pack,
        Vec3{0.0f, 0.30f, -0.18f * w});

    for (GameObject* arm : {armL, armR}) {
        auto a = Renderers(arm);
        Set(a[0], Primitive::Capsule, Vec3{0.13f * w, kArmLength * 0.5f, 0.13f * w}, jacket, Vec3{0.0f, -kArmLength * 0.47f, 0.0f});
        Set(a[1], Primitive::Cube, Vec3{0.09f, 0.1f, 0.09f}, u.hands, Vec3{0.0f, -kArmLength, 0.0f});
    }
    for (GameObject* leg : {legL, legR}) {
        auto g = Renderers(leg);
        Set(g[0], Primitive::Capsule, Vec3{0.17f * w, kLegLength * 0.5f, 0.19f * w}, u.trousers, Vec3{0.0f, -kLegLength * 0.48f, 0.0f});
        Set(g[1], Primitive::Cube, Vec3{0.15f, 0.12f, 0.27f}, u.boots, Vec3{0.0f, -kLegLength + 0.04f, 0.05f});
    }

    // The gun: receiver, barrel, magazine, stock. The heavy carries a machine gun, the officer a short one.
    auto gn = Renderers(gun);
    const float len = heavy ? 1.3f : officer ? 0.75f : 1.0f;
    const Color wood = l.world == 2 ? Shade(dark, 1.6f) : Color{0.40f, 0.26f, 0.14f, 1.0f};
    Set(gn[0], Primitive::Cube, Vec3{0.07f, 0.11f, 0.42f * len}, dark, Vec3{0.0f, 0.0f, 0.05f});
    Set(gn[1], Primitive::Cube, Vec3{0.035f, 0.035f, 0.3f * len}, Shade(dark, 0.6f), Vec3{0.0f, 0.02f, 0.05f + 0.36f * len});
    Set(gn[2], Primitive::Cube, heavy ? Vec3{0.12f, 0.12f, 0.12f} : Vec3{0.05f, 0.16f, 0.07f}, Shade(dark, 1.3f),
        Vec3{heavy ? -0.06f : 0.0f, -0.11f, 0.08f});
    Set(gn[3], Primitive::Cube, Vec3{0.06f, 0.09f, 0.22f * len}, heavy ? dark : wood, Vec3{0.0f, -0.02f, -0.16f - 0.1f * len});
}

Vec3 SoldierBody::Muzzle() const {
    const float len = look.rank == SoldierRank::Heavy ? 1.3f : look.rank == SoldierRank::Officer ? 0.75f : 1.0f;
    return gun->TransformPoint(Vec3{0.0f, 0.02f, 0.05f + 0.51f * len});
}

Vec3 SoldierBody::GunForward() const { return gun->forward(); }

void SoldierBody::Start() {
    GameObject* go = gameObject();
    lastPosition_ = go->position();
    ai_ = go->GetComponent<AI>();
    health_ = go->GetComponent<CharacterDamage>();
    GameObject* limbs[4] = {armL, armR, legL, legR};
    for (int i = 0; i < 4; ++i) limbShapes_[i] = limbs[i]->GetComponent<Collider>();
    if (dead && fallStart < 0.0) fallStart = Time::time();
}

void SoldierBody::Update() {
    const float dt = Time::deltaTime();
    if (dt <= 0.0f) return;  // the pose holds while the game is frozen
    if (dead) PoseFall();
    else PoseAlive(dt);
}

// The living pose from what it depends on: the walk's and the aim's progress this frame and the local
// places and turns of the parts.
void SoldierBody::WorkOutPose(const PoseFrom& from, Pose& pose) {
    const float dt = from.dt;
    pose.speed = Ease(from.speed, from.pace, 10.0f, dt);
    pose.walkPhase = Wrap(from.walkPhase + dt * pose.speed * (2.0f * kPi / kStride), 2.0f * kPi);
    pose.aim = Ease(from.aim, from.aiming, 8.0f, dt);
    const float aim = pose.aim, flinch = from.flinch, kick = from.kick;

    const float swing = std::clamp(pose.speed / kFullSwing, 0.0f, 1.0f);
    const float s = std::sin(pose.walkPhase);
    const float bob = 0.025f * swing * (std::fabs(std::cos(pose.walkPhase)) - 0.5f);

    pose.legL = Vec3{-32.0f * swing * s, 0.0f, 0.0f};
    pose.legR = Vec3{32.0f * swing * s, 0.0f, 0.0f};
    pose.torsoAt = Vec3{0.0f, kHipHeight + bob, 0.0f};
    pose.torso = Vec3{6.0f * swing - 14.0f * flinch, 8.0f * aim, 3.0f * swing * s};
    pose.head = Vec3{4.0f * aim - 16.0f * flinch, 0.0f, 0.0f};

    // Arms: from the low ready (gun across the body, swinging a little with the stride) to the rifle shouldered.
    const float armSwing = 6.0f * swing * s * (1.0f - aim);
    pose.armRAt = Vec3{kShoulderSide, kShoulderHeight + bob, 0.0f};
    pose.armLAt = Vec3{-kShoulderSide, kShoulderHeight + bob, 0.0f};
    pose.armR = Vec3{-38.0f - 40.0f * aim + armSwing + 18.0f * flinch + 6.0f * kick, -8.0f - 10.0f * aim, 0.0f};
    pose.armL = Vec3{-48.0f - 34.0f * aim - armSwing + 18.0f * flinch + 6.0f * kick, 22.0f + 12.0f * aim, 0.0f};
    pose.gunAt = Mix(Vec3{0.16f, 1.06f, 0.36f}, Vec3{0.11f, 1.36f, 0.33f}, aim) + Vec3{0.0f, bob, -0.05f * kick};
    pose.gun = Vec3{28.0f * (1.0f - aim) - 6.0f * kick - 10.0f * flinch, -8.0f * (1.0f - aim), 0.0f};
}

void SoldierBody::PoseAlive(float dt) {
    GameObject* go = gameObject();
    const Vec3 at = go->position();
    const Vec3 moved{at.x - lastPosition_.x, 0.0f, at.z - lastPosition_.z};
    lastPosition_ = at;
    const float flinch = health_ ? Pulse(health_->lastHitTime, kFlinchTime) : 0.0f;
    const float kick = lastShot >= 0.0 ? std::clamp(1.0f - static_cast<float>(Time::time() - lastShot) / kRecoilTime, 0.0f, 1.0f) : 0.0f;
    const PoseFrom from{dt, moved.Length() / dt, speed, walkPhase, aim, ai_ && ai_->aiming() ? 1.0f : 0.0f, flinch, kick};
    // A soldier that stands as it stood (most do, once at their places) takes the same pose again.
    if (!posed_ || !SameBits(from, poseFrom_)) {
        WorkOutPose(from, pose_);
        poseFrom_ = from;
        posed_ = true;
    }
    speed = pose_.speed;
    walkPhase = pose_.walkPhase;
    aim = pose_.aim;
    // Whether the soldier stands otherwise than when the collision world was last told of its pose.
    bool reshaped = !told_ || !SameBits(at, toldAt_) || !SameBits(go->localEulerAngles, toldTurn_);
    auto place = [&reshaped](Vec3& field, const Vec3& value) {
        if (!reshaped && SameBits(field, value)) return;
        field = value;
        reshaped = true;
    };
    place(legL->localEulerAngles, pose_.legL);
    place(legR->localEulerAngles, pose_.legR);
    place(torso->localPosition, pose_.torsoAt);
    place(torso->localEulerAngles, pose_.torso);
    place(head->localEulerAngles, pose_.head);
    place(armR->localPosition, pose_.armRAt);
    place(armL->localPosition, pose_.armLAt);
    place(armR->localEulerAngles, pose_.armR);
    place(armL->localEulerAngles, pose_.armL);
    place(gun->localPosition, pose_.gunAt);
    place(gun->localEulerAngles, pose_.gun);
    // The limbs' upright hit shapes stand at the middle of each limb as posed (a collider's centre is a
    // world-axis offset from its object).
    GameObject* limbs[4] = {armL, armR, legL, legR};
    const float yaw = go->localEulerAngles.y;
    bool faced = false;
    float sf = 0.0f, cf = 1.0f;
    bool leftLeg = false;  // the left leg's trig worked out this frame (in `limb`)
    LimbTrig limb{};
    for (int i = 0; i < 4; ++i) {
        Collider* c = limbShapes_[i];
        if (!c) continue;
        LimbShapeAt& was = limbShapeAt_[i];
        const Vec3& euler = limbs[i]->localEulerAngles;
        if (was.set && SameBits(was.euler, euler) && SameBits(was.yaw, yaw) && SameBits(was.height, c->height) &&
            SameBits(was.center, c->center))
            continue;
        if (!faced) {
            SinCosKept(facing_, yaw, sf, cf);
            faced = true;
        }
        // The legs swing as each other's mirror: a swing of a leg within the sine's odd and the cosine's
        // even stretch takes its trig from the other's.
        if (i == 3 && leftLeg && SameBits(euler.x, -limb.e.x) && std::fabs(euler.x) < kMirroredSwing) {
            limb.sx = -limb.sx;
        } else {
            SinCos(Rad(euler.x), limb.sx, limb.cx);
        }
        if (i < 2) SinCosKept(g_armYaw[i], euler.y, limb.sy, limb.cy);
        else SinCos(Rad(euler.y), limb.sy, limb.cy);
        limb.e = euler;
        leftLeg = i == 2;
        place(c->center, LimbMiddle(limb, -c->height * 0.5f, sf, cf));
        was.set = true;
        was.euler = euler;
        was.yaw = yaw;
        was.height = c->height;
        was.center = c->center;
    }
    // The root is put back where it stands, so that the collision world takes the parts' new places. A
    // soldier standing to the bit as when it last did so has nothing new to tell (a root under a parent
    // is always put back, as that works its local place out again).
    if (reshaped || go->parent()) {
        go->setPosition(at);
        told_ = true;
        toldAt_ = at;
        toldTurn_ = go->localEulerAngles;
    }
}

void SoldierBody::PoseFall() {
    const float t = fallStart >= 0.0 ? static_cast<float>(Time::time() - fallStart) : kFallTime;
    const float u = std::clamp(t / kFallTime, 0.0f, 1.0f);
    const float ease = u * u;  // gathering speed as it goes over
    const float rebound = 5.0f * Pulse(fallStart + kFallTime, 0.2f);
    pivot->localEulerAngles = Vec3{-88.0f * ease + rebound, 0.0f, 0.0f};
    pivot->localPosition = Vec3{0.0f, 0.14f * ease, 0.0f};
    legL->localEulerAngles = Vec3{-18.0f * ease, 0.0f, -6.0f * ease};
    legR->localEulerAngles = Vec3{-8.0f * ease, 0.0f, 8.0f * ease};
    armL->localEulerAngles = Vec3{-40.0f * (1.0f - ease) - 150.0f * ease, 0.0f, -50.0f * ease};
    armR->localEulerAngles = Vec3{-40.0f * (1.0f - ease) - 120.0f * ease, 0.0f, 60.0f * ease};
    head->localEulerAngles = Vec3{-20.0f * ease, 25.0f * ease, 0.0f};
    gun->localPosition = Mix(Vec3{0.16f, 1.06f, 0.36f}, Vec3{0.45f, 0.9f, 0.1f}, ease);
    gun->localEulerAngles = Vec3{28.0f * (1.0f - ease), 70.0f * ease, 80.0f * ease};
}

void PassOnSoldierLook(const GameObject& soldier, GameObject& deadBody) {
    const auto* from = soldier.GetComponent<SoldierBody>();
    auto* to = deadBody.GetComponent<SoldierBody>();
    if (!from || !to) return;
    to->Dress(from->look);
    to->fallStart = Time::time();
}

}  // namespace hm::kit

namespace hm {

void BattleLook::Awake() {
    effects::Reset(seed);
    kit::StartSoldierLooks(world);
}

}  // namespace hm
