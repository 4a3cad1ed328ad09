// The kit's own bodies: the thrown grenade and its explosion, the dead body, the ragdoll fall; and the
// shared look-ups of the player through the main camera.
#include <algorithm>
#include <cmath>

#include "kit/KitUtil.h"
#include "platform/effects.h"
#include "platform/fpskit.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace hm::kit {

// Marks every mesh renderer on the object and, by recursion, on all its descendants. The end time
// is in real time, so a flash runs out even while the game is frozen. A later call overwrites an
// earlier one, even with a sooner end.
void FlashRenderers(GameObject* obj, float seconds) {
    if (!obj) return;
    const double until = Time::realtimeSinceStartup() + seconds;
    for (const auto& comp : obj->components())
        if (auto* r = dynamic_cast<MeshRenderer*>(comp.get())) r->flashUntil = until;
    for (GameObject* ch : obj->children()) FlashRenderers(ch, seconds);
}

// The links on the main camera are tried first. When the camera, its control or the weapons are
// lacking, the search falls back to the object tagged Player; the result can be null.
PlayerWeapons* PlayerInventory() {
    if (GameObject* cam = MainCamera()) {
        if (auto* ctl = cam->GetComponent<CameraControl>())
            if (PlayerWeapons* pw = ctl->weapons()) return pw;
    }
    if (GameObject* p = FindWithTag("Player")) return p->GetComponentInChildren<PlayerWeapons>();
    return nullptr;
}

// Same order of search as PlayerInventory, and it can return null as well.
FPSPlayer* PlayerController() {
    if (GameObject* cam = MainCamera()) {
        if (auto* ctl = cam->GetComponent<CameraControl>())
            if (FPSPlayer* p = ctl->player()) return p;
    }
    if (GameObject* p = FindWithTag("Player")) return p->GetComponent<FPSPlayer>();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// GrenadeBody

void GrenadeBody::Update() {
    if (exploded) return;
    float dt = Time::deltaTime();
    if (dt <= 0.0f) return;
    fuse -= dt;
    if (fuse <= 0.0f) {
        Explode();
        return;
    }
    GameObject* go = gameObject();
    Vec3 p = go->position();
    velocity.y -= 20.0f * dt;
    float travel = velocity.Length() * dt;
    // The move is cut into steps about one radius long so that a fast grenade does not jump over
    // thin cover: a travel of 0.25 with a radius of 0.1 gives 3 steps. The 0.02 floor avoids
    // dividing by zero, and the cap of 24 bounds the work, at the price of longer steps beyond it.
    int n = std::clamp(static_cast<int>(std::ceil(travel / std::max(0.02f, radius))), 1, 24);
    float h = dt / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        p += velocity * h;
        // The ground is the plane y = 0, met by the grenade's underside. A fall of 10 rebounds at
        // 3.5, and each contact takes 30% off the sideways speed, so the grenade soon comes to
        // rest.
        if (p.y < radius) {  // the ground
            p.y = radius;
            if (velocity.y < 0.0f) velocity.y = -velocity.y * 0.35f;
            velocity.x *= 0.7f;
            velocity.z *= 0.7f;
        }
        BounceOffCover(p, velocity, radius);  // cover
    }
    go->setPosition(p);
    Physics::UpdateTriggers(go, p, radius);
}

void GrenadeBody::Explode() {
    if (exploded) return;
    // Set before any damage is dealt, so a second call during the blast does nothing.
    exploded = true;
    GameObject* go = gameObject();
    Vec3 c = go->position();
    PlayClipAtPoint(AudioClip{"explosion"}, c);

    effects::Explosion(c, explosionRadius);

    // Every enemy in reach and not behind cover takes one share, less with distance.
    struct Victim {
        CharacterDamage* enemy;
        GameObject* part;
        float damage;
        Vec3 dir;
    };
    // Victims are gathered first and hurt afterwards, because a death destroys the soldier and may
    // create a body, which would change the scene in the middle of the search.
    std::vector<Victim> victims;
    for (Collider* col : Physics::OverlapSphere(c, explosionRadius)) {
        GameObject* part = col->gameObject();
        CharacterDamage* cd = nullptr;
        // A hit location names its enemy directly; for other colliders the enemy is looked for on
        // the part itself and then up through its parents.
        if (auto* ld = part->GetComponent<LocationDamage>()) cd = ld->characterDamage;
        for (GameObject* o = part; o && !cd; o = o->parent()) cd = o->GetComponent<CharacterDamage>();
        if (!cd || cd->dead()) continue;
        // A soldier has several colliders but takes one share, from the first part found in plain
        // sight. A part behind cover is skipped without being listed, so another part of the same
        // soldier can still count.
        if (std::any_of(victims.begin(), victims.end(), [&](const Victim& v) { return v.enemy == cd; })) continue;
        Vec3 at = col->WorldCenter();
        if (!Physics::LineOfSight(c + Vec3{0.0f, 0.25f, 0.0f}, at, go, cd->gameObject())) continue;
        float d = Distance(c, at);
        // Damage falls off in a straight line but never below a quarter. With radius 6 and damage
        // 200, a part 3 away takes 100 and one 5.7 away takes 50. The floor also covers a collider
        // that only touches the sphere and has its centre outside it.
        float share = std::clamp(1.0f - d / std::max(0.01f, explosionRadius), 0.25f, 1.0f);
        victims.push_back(Victim{cd, part, explosionDamage * share, (at - c).Normalized()});
    }
    GameObject* attacker = thrower.get();
    // The damage goes to the enemy directly, past LocationDamage, so no body part factor applies.
    // The two flags count it as the player's hit but keep it from counting as a head hit.
    for (const Victim& v : victims)
        v.enemy->ApplyDamage(v.damage, v.dir, c, attacker, true, true, v.part, v.damage * 3.0f);

    // A grenade that goes off next to the player hurts them too (half the blast at most).
    if (FPSPlayer* p = PlayerController(); p && !p->dead()) {
        GameObject* pgo = p->gameObject();
        Vec3 chest = pgo->position() + Vec3{0.0f, 1.0f, 0.0f};
        float d = Distance(c, chest);
        if (d < explosionRadius && Physics::LineOfSight(c + Vec3{0.0f, 0.25f, 0.0f}, chest, go, pgo)) {
            float share = std::clamp(1.0f - d / std::max(0.01f, explosionRadius), 0.25f, 1.0f);
            p->ApplyDamageFrom(explosionDamage * 0.5f * share, c);
        }
    }
    Destroy(go);
}

// ---------------------------------------------------------------------------------------------------
// DeadBody, RagdollFall

void DeadBody::Update() {
    float dt = Time::deltaTime();
    if (dt <= 0.0f || velocity.Length() < 0.01f) return;
    GameObject* go = gameObject();
    // A low capsule, as the body lies down; moving it this way lets the push from the killing hit
    // be stopped by obstacles.
    Vec3 p = Physics::MoveCapsule(go, go->position(), velocity * dt, 0.3f, 0.4f);
    go->setPosition(p);
    // Friction: at 60 frames a second about 93% of the speed is left after each frame. The floor
    // at zero matters for frames longer than 0.25 s, where the factor would turn negative and send
    // the body backwards.
    velocity *= std::max(0.0f, 1.0f - 4.0f * dt);
}

void RagdollFall::Update() {
    float dt = Time::deltaTime();
    if (angle >= 90.0f || dt <= 0.0f) return;
    // A full fall takes 90 / 240 = 0.375 s. The cap lands on exactly 90, which is what ends the
    // updates.
    angle = std::min(90.0f, angle + 240.0f * dt);
    gameObject()->localEulerAngles.x = angle;
    BodyMoved(*gameObject());
}

}  // namespace hm::kit
