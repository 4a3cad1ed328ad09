// Simple collision: box, sphere and capsule colliders, ray casts and trigger volumes (first-person kit).
//
// A collider that is not a trigger blocks movement and ray casts. A trigger blocks nothing; when another
// collider's body moves into it, every component on the trigger's object gets OnTriggerEnter(other) once
// per entry (leaving and entering again counts again).
//
// The physics world follows objects as they move through the transform calls (setPosition,
// setEulerAngles, Translate, SetParent) and colliders from the first query after they are made: set a
// collider's fields when adding it, and move an object with colliders through those calls, not by writing
// its local fields.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace hm {

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
public:
    // Every collider is listed with the physics world while it exists (in creation order).
    Collider();
    ~Collider() override;

    ColliderShape shape = ColliderShape::Box;
    Vec3 center;                   // local offset of the shape from the object's position
    Vec3 size{1.0f, 1.0f, 1.0f};   // box: full extents (world axes; rotation is ignored for boxes)
    float radius = 0.5f;           // sphere, capsule
    float height = 2.0f;           // capsule: full height along y
    bool isTrigger = false;
    // World-space axis-aligned bounds.
    Vec3 BoundsMin() const;
    Vec3 BoundsMax() const;
    Vec3 WorldCenter() const;
    // Shown and enabled (takes part in queries).
    bool Live() const;

    // Physics bookkeeping for triggers: the objects whose bodies are inside this trigger right now.
    std::vector<GameObject::Ref> occupants;

private:
    friend class PhysicsWorld;
    std::uint32_t worldSlot_ = 0;  // this collider's entry in the collision world
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0.0f;
};

namespace Physics {
// The nearest shown, enabled, non-trigger collider hit by the ray within maxDistance, skipping colliders
// on `ignore` and its descendants.
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
             const GameObject* ignore = nullptr);
// Shown, enabled colliders (triggers excluded) overlapping the sphere.
std::vector<Collider*> OverlapSphere(const Vec3& center, float radius);
// Moves a capsule of the given radius and height (feet at `position`) by `delta`, sliding along
// blocking colliders (except those on `self`), and returns the new position. Fires trigger entries for
// the `self` object's collider.
Vec3 MoveCapsule(GameObject* self, const Vec3& position, const Vec3& delta, float radius, float height);
// The same; `grounded` (when given) tells whether the capsule ended standing on the ground or a box top.
Vec3 MoveCapsule(GameObject* self, const Vec3& position, const Vec3& delta, float radius, float height,
                 bool* grounded);
// Updates the trigger entries of a body (a sphere at `center`, e.g. a thrown grenade) that moved by other
// means: OnTriggerEnter fires on every trigger the body newly overlaps.
void UpdateTriggers(GameObject* self, const Vec3& center, float radius);
// Every collider of the physics world (shown or not), in creation order.
const std::vector<Collider*>& AllColliders();
// Whether a straight line between two points is free of blocking colliders (skipping `ignoreA/B`).
bool LineOfSight(const Vec3& from, const Vec3& to, const GameObject* ignoreA = nullptr,
                 const GameObject* ignoreB = nullptr);
}  // namespace Physics

}  // namespace hm
