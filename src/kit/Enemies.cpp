// Enemies: health and death, hit locations with the head-hit test, and the soldier AI.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "kit/KitUtil.h"
#include "kit/ShotEffects.h"
#include "kit/SoldierBody.h"
#include "platform/fpskit.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace hm {

// ---------------------------------------------------------------------------------------------------
// CharacterDamage

void CharacterDamage::Start() {
    if (KitHooks::onEnemyStart) KitHooks::onEnemyStart(*this);
}

void CharacterDamage::ApplyDamage(float damage, const Vec3& attackDir, const Vec3& attackerPos, GameObject* attacker,
                                  bool isPlayer, bool isExplosion, GameObject* hitBody, float force) {
    // (1) The dead take no more hits: never counted or paid for twice.
    if (hitPoints <= 0.0f) return;
    GameObject* go = gameObject();

    // (2) The reaction and the loss of hit points.
    if (auto* ai = go->GetComponent<AI>()) ai->alerted = true;
    if (damage >= hitPoints) hitPoints = 0.0f;
    else hitPoints -= damage;
    lastAttackDirection = attackDir;
    lastAttackerPosition = attackerPos;
    lastHitTime = Time::time();
    kit::FlashRenderers(go, 0.12f);
    // The player's hit landed: the HUD's hit marker.
    GameObject* shooterObj = isPlayer ? kit::RootOf(attacker) : nullptr;
    if (FPSPlayer* shooter = shooterObj ? shooterObj->GetComponent<FPSPlayer>() : nullptr) {
        auto* part = hitBody ? hitBody->GetComponent<LocationDamage>() : nullptr;
        shooter->hitsLanded += 1;
        if (part && !part->headShot.empty() && !isExplosion) shooter->headHitsLanded += 1;
        if (hitPoints <= 0.0f) shooter->killsLanded += 1;
    }

    // (3) Still standing.
    if (hitPoints > 0.0f) return;

    // (4) Death.
    onDeath.Invoke();
    for (auto* voice : go->GetComponents<AudioSource>()) voice->Stop();

    // (5) The game's kill.
    if (KitHooks::onEnemyKilled) KitHooks::onEnemyKilled(*this);

    // (6) The body.
    if (physicsBodies > 1 && !ragdollActive) {
        ragdollActive = true;
        if (auto* ai = go->GetComponent<AI>()) ai->setEnabled(false);
        if (!go->GetComponent<kit::RagdollFall>()) go->AddComponent<kit::RagdollFall>();
        return;
    }
    if (!deadReplacement) {
        Destroy(go);
        return;
    }
    Vec3 pos = go->position();
    GameObject* body = Instantiate(*deadReplacement, pos, Vec3{0.0f, go->eulerAngles().y, 0.0f});
    if (auto* db = body ? body->GetComponent<kit::DeadBody>() : nullptr) {
        Vec3 push{attackDir.x, 0.0f, attackDir.z};
        push = push.Normalized() * (isExplosion ? 5.0f : 2.0f + std::min(force, 200.0f) * 0.01f);
        db->velocity = push;
    }
    if (body) kit::PassOnSoldierLook(*go, *body);
    if (KitHooks::onDeadBodyReplaced) KitHooks::onDeadBodyReplaced(*this);
    Destroy(go);
}

// ---------------------------------------------------------------------------------------------------
// LocationDamage

void LocationDamage::ApplyDamage(float damage, const Vec3& attackDir, const Vec3& attackerPos, GameObject* attacker,
                                 bool isPlayer, bool isExplosion) {
    GameObject* go = gameObject();
    // (1) A body part that belongs to no enemy is a set-up mistake.
    if (!characterDamage) {
        Log::Error("LocationDamage: no CharacterDamage linked on " + go->Path(), go);
        return;
    }
    // (2) Someone else's hit goes to the enemy unchanged.
    if (!isPlayer) {
        characterDamage->ApplyDamage(damage, attackDir, attackerPos, attacker, isPlayer, isExplosion, go, damage);
        return;
    }
    // (3) The player's hit, weighted by the body part.
    float dealt = damage * damageFactor;
    characterDamage->ApplyDamage(dealt, attackDir, attackerPos, attacker, true, isExplosion, go, dealt);
    Vec3 here = go->position();
    bool head = !headShot.empty() && !headHit && characterDamage->hitPoints <= 0.0f &&
                Distance(here, attackerPos) < 10000.0f && !isExplosion;
    if (!head) return;
    // (4) A head hit.
    PlayClipAtPoint(headShot, here);
    headHit = true;
    if (KitHooks::onHeadHit) KitHooks::onHeadHit(*this);
}

// ---------------------------------------------------------------------------------------------------
// AI

namespace {

constexpr float kGravity = 20.0f;
constexpr float kWaistHeight = 0.9f;
constexpr float kEyeHeight = 1.55f;
constexpr float kCornerMargin = 0.35f;
constexpr float kWaypointReached = 0.3f;

// The shown player, found by its tag once and kept while it stays shown (with its controller: an
// object keeps its components for as long as it lives).
FPSPlayer* FindPlayer(GameObject::Ref& cache, FPSPlayer*& controller) {
    GameObject* p = cache.get();
    if (!p || !p->activeInHierarchy()) {
        p = FindWithTag("Player");
        cache = GameObject::Ref(p);
        controller = nullptr;
    }
    if (p && !controller) controller = p->GetComponent<FPSPlayer>();
    return p ? controller : nullptr;
}

}  // namespace

void AI::Start() {
    // Stagger the first shots so that a group does not fire in one volley.
    attackTimer = attackInterval * (0.5f + 0.5f * Random::Value());
}

void AI::Update() {
    float dt = Time::deltaTime();
    if (Time::timeScale() <= 0.0f || dt <= 0.0f) return;
    GameObject* go = gameObject();
    if (healthAt_ != GameObject::ComponentsAdded()) {
        health_ = go->GetComponent<CharacterDamage>();
        healthAt_ = GameObject::ComponentsAdded();
    }
    if (health_ && health_->dead()) return;
    FPSPlayer* player = FindPlayer(player_, playerController_);
    if (!player || player->dead()) return;
    GameObject* pgo = player->gameObject();

    Vec3 me = go->position();
    Vec3 target = pgo->position();
    Vec3 to{target.x - me.x, 0.0f, target.z - me.z};
    float dist = to.Length();
    Vec3 toDir = dist > 1e-4f ? to / dist : Vec3{};

    bool engaged = alerted || dist <= sightRange;
    Vec3 desired;
    bool los = false;
    if (engaged) {
        Vec3 eye = me + Vec3{0.0f, kEyeHeight, 0.0f};
        Vec3 playerEye = target + Vec3{0.0f, 1.5f, 0.0f};
        Vec3 waist = me + Vec3{0.0f, kWaistHeight, 0.0f};
        // The cover in the way: the nearest thing the ray meets, when that is a box (and not the player's).
        auto coverInTheWay = [&]() -> Collider* {
            Collider* c = dist > 1e-4f ? kit::CoverInTheWay(waist, toDir, dist, go) : nullptr;
            return c && !kit::InSubtree(c->gameObject(), pgo) && c->shape == ColliderShape::Box ? c : nullptr;
        };
        Collider* cover = nullptr;
        // Out of the gun's reach and short of where it stops, what the soldier sees of the player tells only
        // whether it goes round the cover in the way. Of the two looks, the one more likely to settle that
        // goes first: the sight when the soldier saw the player at its last look, the cover otherwise (in a
        // crowd the nearest thing in the way is most often another soldier).
        if (dist > stopDistance && dist > attackRange && !sawPlayer_) {
            if ((cover = coverInTheWay())) {
                sawPlayer_ = los = Physics::LineOfSight(eye, playerEye, go, pgo);
                if (los) cover = nullptr;
            }
        } else {
            sawPlayer_ = los = Physics::LineOfSight(eye, playerEye, go, pgo);
            if (!los) cover = coverInTheWay();
        }
        if (cover) {
            // Go round the cover by its corner that makes the shortest way to the player.
            if (!hasWaypoint_ || waypointBox_ != cover || Distance(me, waypoint_) < kWaypointReached) {
                Vec3 mn = cover->BoundsMin(), mx = cover->BoundsMax();
                float m = radius + kCornerMargin;
                const Vec3 corners[4] = {{mn.x - m, 0, mn.z - m}, {mx.x + m, 0, mn.z - m},
                                         {mn.x - m, 0, mx.z + m}, {mx.x + m, 0, mx.z + m}};
                float bestCost = std::numeric_limits<float>::infinity();
                bool found = false;
                Vec3 best;
                for (int pass = 0; pass < 2 && !found; ++pass) {
                    for (const Vec3& c0 : corners) {
                        Vec3 c{c0.x, me.y, c0.z};
                        float d0 = Distance(Vec3{me.x, me.y, me.z}, c);
                        if (d0 < kWaypointReached) continue;
                        // First pass: only corners in plain view from here.
                        if (pass == 0 &&
                            !Physics::LineOfSight(waist, c + Vec3{0.0f, kWaistHeight, 0.0f}, go, pgo))
                            continue;
                        float cost = d0 + Distance(c, Vec3{target.x, me.y, target.z});
                        if (cost < bestCost) {
                            bestCost = cost;
                            best = c;
                            found = true;
                        }
                    }
                }
                hasWaypoint_ = found;
                waypoint_ = best;
                waypointBox_ = cover;
            }
            if (hasWaypoint_) {
                Vec3 w{waypoint_.x - me.x, 0.0f, waypoint_.z - me.z};
                desired = w.Normalized();
            } else {
                desired = toDir;
            }
        } else {
            hasWaypoint_ = false;
            waypointBox_ = nullptr;
            if (!los || dist > stopDistance) desired = toDir;
        }
    }

    // Keep room around the other enemies.
    Vec3 sep;
    for (Collider* c : kit::SoldiersNear(me, spacing)) {
        GameObject* o = c->gameObject();
        if (o == go) continue;
        const Vec3 at = o->position();
        Vec3 d{me.x - at.x, 0.0f, me.z - at.z};
        float l = d.Length();
        if (l < spacing && l > 1e-4f && c->Live()) sep += d / l * ((spacing - l) / spacing);
    }
    Vec3 move = desired + sep * 1.5f;
    float ml = move.Length();
    if (ml > 1.0f) move = move / ml;

    if (dist > 1e-4f && engaged) {
        // The way to the player seldom changes once both stand: its yaw is worked out when it does.
        if (!faced_ || !kit::SameBits(toDir, facedDir_)) {
            facedYaw_ = kit::YawOf(toDir);
            facedDir_ = toDir;
            faced_ = true;
        }
        const Vec3 facing{0.0f, facedYaw_, 0.0f};
        kit::TurnUnlessSame(go, facing, turned_, turnedTo_);
    }

    verticalSpeed_ -= kGravity * dt;
    Vec3 delta = move * (walkSpeed * dt);
    delta.y = verticalSpeed_ * dt;
    bool grounded = false;
    Vec3 next = Physics::MoveCapsule(go, me, delta, radius, height, &grounded);
    if (grounded) verticalSpeed_ = 0.0f;
    kit::PlaceUnlessSame(go, next, placed_, placedAt_);

    attackTimer -= dt;
    aiming_ = engaged && los && dist <= attackRange;
    if (aiming_ && attackTimer <= 0.0f) {
        attackTimer = attackInterval;
        PlayClipAtPoint(attackSound, me);
        if (GameObject* gun = go->FindChild("Gun")) kit::FlashRenderers(gun, 0.08f);
        const bool hit = Random::Value() < accuracy;
        kit::SoldierFired(*go, *pgo, hit);
        if (hit) player->ApplyDamageFrom(attackDamage, me + Vec3{0.0f, kEyeHeight, 0.0f});
    }
}

}  // namespace hm
