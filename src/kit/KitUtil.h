// Small helpers shared by the kit's components, and the kit's own bodies (thrown grenade, dead body,
// ragdoll fall) that the game never refers to by class.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/render.h"

namespace hm {

class Collider;
class PlayerWeapons;
class FPSPlayer;

namespace kit {

// Whether `obj` is `root` or lies below it (a null root contains nothing).
inline bool InSubtree(const GameObject* obj, const GameObject* root) {
    if (!root) return false;
    for (const GameObject* o = obj; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// The top-level object above `obj` (itself when it has no parent).
inline GameObject* RootOf(GameObject* obj) {
    if (!obj) return nullptr;
    while (obj->parent()) obj = obj->parent();
    return obj;
}

// Whether two values are the same to the bit (what a remembered result is keyed by: equal inputs give
// equal results, a NaN or a negative zero included).
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Puts a top-level object's local place or turn (`Field`, through its setter `Set`, which tells the
// collision world) unless it stands to the bit as it last put itself: then there is nothing new to tell.
// A root under a parent is always put again (that works its local value out anew), and a direct write to
// the field since is seen.
template <void (GameObject::*Set)(const Vec3&), Vec3 GameObject::*Field>
void PutUnlessSame(GameObject* go, const Vec3& value, bool& put, Vec3& last) {
    if (!go->parent() && put && SameBits(go->*Field, last) && SameBits(value, last)) return;
    (go->*Set)(value);
    put = true;
    last = go->*Field;
}
inline void PlaceUnlessSame(GameObject* go, const Vec3& at, bool& placed, Vec3& placedAt) {
    PutUnlessSame<&GameObject::setPosition, &GameObject::localPosition>(go, at, placed, placedAt);
}
inline void TurnUnlessSame(GameObject* go, const Vec3& euler, bool& turned, Vec3& turnedTo) {
    PutUnlessSame<&GameObject::setEulerAngles, &GameObject::localEulerAngles>(go, euler, turned, turnedTo);
}

inline constexpr float kPi = 3.14159265358979f;
inline float Deg(float rad) { return rad * 180.0f / kPi; }
inline float Rad(float deg) { return deg * kPi / 180.0f; }

// Ground-plane directions of a yaw (degrees; yaw 0 faces +z, +x is to the right).
inline Vec3 YawForward(float yawDeg) { return {Sin(Rad(yawDeg)), 0.0f, Cos(Rad(yawDeg))}; }
inline Vec3 YawRight(float yawDeg) { return {Cos(Rad(yawDeg)), 0.0f, -Sin(Rad(yawDeg))}; }
// The yaw (degrees) that faces along `dir` on the ground plane.
inline float YawOf(const Vec3& dir) { return Deg(Atan2(dir.x, dir.z)); }

// Sets the hit tint on every renderer of an object and its children, to fade out over `seconds`.
void FlashRenderers(GameObject* obj, float seconds);

// The capsules (triggers excluded) on objects that carry an AI whose object's origin may lie within
// `reach` of `p` on the ground plane (and some farther ones), in creation order, in a buffer that the next
// query of the collision world reuses.
const std::vector<Collider*>& SoldiersNear(const Vec3& p, float reach);
// Pushes a sphere of `radius` at `p` out of the shown, enabled boxes it overlaps, in creation order,
// bouncing `velocity` off each (a thrown grenade against cover).
void BounceOffCover(Vec3& p, Vec3& velocity, float radius);
// Tells the collision world that `o` (and its subtree) moved by a direct write to its local fields.
void BodyMoved(GameObject& o);
// The box that Physics::Raycast(origin, direction, maxDistance, hit, ignore) would hit, when the nearest
// blocking collider on the ray is a box (as last worked out); otherwise nullptr. Cheaper among crowds:
// the soldiers along the way are looked at only up to the box.
Collider* CoverInTheWay(const Vec3& origin, const Vec3& direction, float maxDistance, const GameObject* ignore);

// The player's inventory and controller through the main camera's camera rig (nullptr when absent).
PlayerWeapons* PlayerInventory();
FPSPlayer* PlayerController();

// A thrown grenade: flies under gravity, bounces off the ground and cover, and explodes after its fuse
// with radius damage marked as an explosion (the player's hit).
class GrenadeBody : public Component {
public:
    Vec3 velocity;
    float fuse = 1.6f;
    float radius = 0.09f;
    float explosionRadius = 6.0f;
    float explosionDamage = 200.0f;
    GameObject::Ref thrower;
    bool exploded = false;
    void Update() override;
    void Explode();
};

// A dead body left by an enemy: slides a little with the push of the killing hit, then lies still.
class DeadBody : public Component {
public:
    Vec3 velocity;
    void Update() override;
};

// A ragdolled enemy (more than one physics body): tips over where it stands and lies still.
class RagdollFall : public Component {
public:
    float angle = 0.0f;
    void Update() override;
};

}  // namespace kit
}  // namespace hm
