// Shots as they are seen: the muzzle flash, the tracer and the impact of each, in the effects' pools.
#include "kit/ShotEffects.h"

#include <cmath>

#include "kit/KitUtil.h"
#include "kit/SoldierBody.h"
#include "platform/effects.h"
#include "platform/fpskit.h"
#include "platform/physics.h"
#include "platform/timing.h"

namespace hm::kit {

namespace {

constexpr float kChestHeight = 1.25f;
constexpr float kMissReach = 80.0f;

bool IsBody(const Collider& c) {
    for (const GameObject* o = c.gameObject(); o; o = o->parent())
        if (o->GetComponent<LocationDamage>() || o->GetComponent<CharacterDamage>() || o->GetComponent<FPSPlayer>())
            return true;
    return false;
}

// Where a ray ends and what it struck there: a collider, else the floor (the plane y = 0) within reach.
struct ShotEnd {
    Vec3 point;
    Vec3 normal{0.0f, 1.0f, 0.0f};
    bool struck = false;
    effects::Surface surface = effects::Surface::Ground;
};

ShotEnd EndOf(const Vec3& origin, const Vec3& dir, float reach, const RaycastHit* hit) {
    ShotEnd e;
    if (hit && hit->collider) {
        e.point = hit->point;
        e.normal = hit->normal;
        e.struck = true;
        if (IsBody(*hit->collider)) e.surface = effects::Surface::Flesh;
        else if (hit->normal.y > 0.7f && hit->point.y < 0.05f) e.surface = effects::Surface::Ground;
        else e.surface = effects::Surface::Cover;
        return e;
    }
    if (dir.y < -1e-4f && origin.y > 0.0f && -origin.y / dir.y < reach) {
        e.point = origin + dir * (-origin.y / dir.y);
        e.point.y = 0.0f;
        e.struck = true;
        return e;
    }
    e.point = origin + dir * reach;
    return e;
}

}  // namespace

void SoldierFired(GameObject& soldier, GameObject& player, bool hit) {
    auto* body = soldier.GetComponent<SoldierBody>();
    const Vec3 muzzle = body ? body->Muzzle() : soldier.position() + Vec3{0.0f, 1.3f, 0.0f};
    if (body) body->lastShot = Time::time();
    const Vec3 chest = player.position() + Vec3{0.0f, kChestHeight, 0.0f};
    Vec3 toChest = chest - muzzle;
    if (toChest.Length() < 1e-3f) return;
    effects::MuzzleFlash(muzzle, toChest);
    if (hit) {
        effects::AddTracer(muzzle, chest);
        return;
    }
    // A miss flies past the player's side or over the shoulder, on to what stands behind.
    Vec3 side = Cross(Vec3{0.0f, 1.0f, 0.0f}, toChest).Normalized();
    const float by = effects::Draw(0.6f, 1.1f) * (effects::Draw(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f);
    const Vec3 past = chest + side * by + Vec3{0.0f, effects::Draw(-0.7f, 0.5f), 0.0f};
    const Vec3 dir = (past - muzzle).Normalized();
    RaycastHit struck;
    const bool any = Physics::Raycast(muzzle, dir, kMissReach, struck, &soldier);
    const bool onPlayer = any && InSubtree(struck.collider->gameObject(), &player);
    const ShotEnd end = EndOf(muzzle, dir, kMissReach, any ? &struck : nullptr);
    effects::AddTracer(muzzle, end.point);
    if (end.struck && !onPlayer) effects::Impact(end.point, end.normal, end.surface);
}

void PlayerShotFired(const WeaponBehavior& weapon, const Vec3& origin, const Vec3& dir, float range,
                     const RaycastHit* hit) {
    const ShotEnd end = EndOf(origin, dir, range, hit);
    if (end.struck) effects::Impact(end.point, end.normal, end.surface);
    if (!weapon.automatic) return;
    // The tracer leaves the view model's muzzle (drawn in the player's hands) for the shot's end.
    const Vec3 from = weapon.muzzleObj ? weapon.muzzleObj->position() : origin + dir * 0.5f;
    effects::AddTracer(from, end.point);
}

}  // namespace hm::kit
