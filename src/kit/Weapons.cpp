// The player's weapons: hitscan guns, the knife, the frag grenade, the inventory with its switch and
// off-hand throw, and the weapon pickups.
#include <algorithm>
#include <cmath>
#include <string>

#include "kit/KitUtil.h"
#include "kit/ShotEffects.h"
#include "platform/fpskit.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace hm {

namespace {

constexpr float kSwitchSpeed = 7.0f;     // lowering or raising a view model takes 1/7 s
constexpr float kLoweredDrop = 0.35f;    // how far a lowered view model sits below its rest position
constexpr float kRecoilKick = 0.06f;     // how far the recoil pushes the view model back

// The start point and view axes are taken once at the top of Fire, so the ray, the spread, the
// throw and the sound of one shot all use the same pose.
struct Aim {
    Vec3 origin;
    Vec3 forward;
    Vec3 right;
    Vec3 up;
};

// Shots leave from the main camera along its view; without one, from the weapon itself.
Aim AimOf(const WeaponBehavior& w) {
    GameObject* cam = MainCamera();
    GameObject* from = cam ? cam : w.gameObject();
    return Aim{from->position(), from->forward(), from->right(), from->up()};
}

// Passes a hit to the enemy part the ray met: a hit location, or a plain enemy health component on
// the collider's object or above it.
void DamageCollider(Collider* c, float damage, const Vec3& dir, const Vec3& attackerPos, GameObject* attacker) {
    GameObject* go = c->gameObject();
    // A hit location on the struck object itself comes first, and the return keeps the health
    // component above it from being damaged a second time by the same shot.
    if (auto* ld = go->GetComponent<LocationDamage>()) {
        ld->ApplyDamage(damage, dir, attackerPos, attacker, true, false);
        kit::FlashRenderers(go, 0.12f);
        return;
    }
    // The nearest health component going up the parents takes the hit, and the search stops there.
    // A collider with none, such as a wall, falls through and nothing happens.
    for (GameObject* o = go; o; o = o->parent()) {
        if (auto* cd = o->GetComponent<CharacterDamage>()) {
            cd->ApplyDamage(damage, dir, attackerPos, attacker, true, false, go, damage * 2.0f);
            kit::FlashRenderers(go, 0.12f);
            return;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// WeaponBehavior

bool WeaponBehavior::Fire() {
    if (reloading_) return false;
    // A thrown weapon is not held by the cooldown, and its branch below never sets one; its ammo
    // and the timing of ThrowSequence pace it instead.
    if (kind != WeaponKind::Thrown && cooldown_ > 0.0f) return false;
    GameObject* attacker = kit::RootOf(gameObject());
    Aim aim = AimOf(*this);

    if (kind == WeaponKind::Melee) {
        RaycastHit hit;
        if (Physics::Raycast(aim.origin, aim.forward, range, hit, attacker))
            DamageCollider(hit.collider, damage, aim.forward, aim.origin, attacker);
        cooldown_ = fireRate;
        recoil = 1.0f;
        PlayClipAtPoint(fireSound, aim.origin);
        return true;  // a melee swing spends nothing
    }

    if (kind == WeaponKind::Hitscan) {
        // An empty magazine never fires: the pull starts a reload instead. If Reload refuses, as
        // it does with no reserve left, the dry click sounds, at most once per kDryFireRepeat,
        // since a held automatic trigger comes back here every frame.
        if (doReload && bulletsLeft <= 0) {
            Reload();
            if (!reloading_ && sinceDryFire >= kDryFireRepeat) {
                sinceDryFire = 0.0f;
                PlayClipAtPoint(dryFireSound, aim.origin);
            }
            return false;
        }
        if (!doReload && ammo <= 0) return false;
        Vec3 dir = aim.forward;
        // The offsets are added to the forward axis before normalizing, so spread is the sideways
        // drift per metre: 0.05 lets a shot land up to about 1 m off on each axis at 20 m.
        if (spread > 0.0f) {
            float sx = Random::Range(-spread, spread);
            float sy = Random::Range(-spread, spread);
            dir = (aim.forward + aim.right * sx + aim.up * sy).Normalized();
        }
        RaycastHit hit;
        const bool struck = Physics::Raycast(aim.origin, dir, range, hit, attacker);
        // The effects look at the struck collider before any damage is dealt, while the target is
        // still as the ray found it.
        kit::PlayerShotFired(*this, aim.origin, dir, range, struck ? &hit : nullptr);
        if (struck) DamageCollider(hit.collider, damage, dir, aim.origin, attacker);
        // fireRate is the seconds between shots, not shots per second: 0.1 allows at most ten a
        // second. Update counts it down.
        cooldown_ = fireRate;
        muzzleFlash = 0.06f;
        recoil = 1.0f;
    } else {  // Thrown
        if (ammo <= 0) return false;
        const ObjectTemplate* tmpl = thrownBody ? thrownBody : Resources::LoadTemplate("Frag Grenade Body");
        if (tmpl) {
            // The grenade starts ahead of the eye and to the left, on the off hand's side.
            Vec3 start = aim.origin + aim.forward * 0.6f - aim.right * 0.25f;
            GameObject* body = Instantiate(*tmpl, start, Vec3{});
            if (auto* g = body ? body->GetComponent<kit::GrenadeBody>() : nullptr) {
                // The lift is along the world's up axis, so a level throw still arcs and a
                // downward one is flattened a little.
                g->velocity = aim.forward * throwSpeed + Vec3{0.0f, 3.0f, 0.0f};
                g->fuse = fuseTime;
                g->explosionRadius = explosionRadius;
                g->explosionDamage = explosionDamage;
                g->thrower = attacker;
            }
        } else {
            Log::Error("WeaponBehavior: no \"Frag Grenade Body\" template to throw", gameObject());
        }
    }
    PlayClipAtPoint(fireSound, aim.origin);

    // The single-shot routine.
    if (doReload) {
        // With a magazine the shot comes out of bulletsLeft; ammo is the reserve and is drawn on
        // when Update finishes a reload.
        bulletsLeft -= 1;
    } else {
        ammo -= 1;
        if (KitHooks::onSingleShotWithoutMagazine) KitHooks::onSingleShotWithoutMagazine(*this);
    }
    return true;
}

// Only starts the reload; the counts move in Update when the time is up. Calling it again during a
// reload, with a full magazine or with no reserve does nothing, so callers need not check first.
void WeaponBehavior::Reload() {
    if (reloading_ || !doReload || kind != WeaponKind::Hitscan) return;
    if (bulletsLeft >= bulletsPerClip || ammo <= 0) return;
    reloading_ = true;
    reloadLeft_ = reloadTime;
    PlayClipAtPoint(reloadSound, gameObject()->position());
}

float WeaponBehavior::reloadProgress() const {
    // The test on reloadTime also keeps the division below from dividing by zero. With 2 s in all
    // and 0.5 s left the result is 0.75.
    if (!reloading_ || reloadTime <= 0.0f) return 0.0f;
    return std::clamp(1.0f - reloadLeft_ / reloadTime, 0.0f, 1.0f);
}

void WeaponBehavior::Update() {
    float dt = Time::deltaTime();
    cooldown_ = std::max(0.0f, cooldown_ - dt);
    sinceDryFire += dt;
    if (reloading_) {
        reloadLeft_ -= dt;
        if (reloadLeft_ <= 0.0f) {
            // Takes what the magazine lacks or what the reserve has, whichever is less: 12 of 30
            // loaded with 10 in reserve gives min(18, 10) = 10, leaving 22 and 0. Rounds already
            // loaded are kept.
            int n = std::min(bulletsPerClip - bulletsLeft, ammo);
            bulletsLeft += n;
            ammo -= n;
            reloading_ = false;
        }
    }
    muzzleFlash = std::max(0.0f, muzzleFlash - dt);
    // A full kick of 1 dies away in an eighth of a second.
    recoil = std::max(0.0f, recoil - dt * 8.0f);
    if (muzzleObj && muzzleObj->activeSelf() != (muzzleFlash > 0.0f)) muzzleObj->SetActive(muzzleFlash > 0.0f);
}

// ---------------------------------------------------------------------------------------------------
// PlayerWeapons

WeaponBehavior* PlayerWeapons::WeaponAt(int position) const {
    // Out-of-range positions give null, which Update relies on when it passes -1 for empty hands.
    if (position < 0 || position >= static_cast<int>(weaponOrder.size())) return nullptr;
    GameObject* o = weaponOrder[static_cast<std::size_t>(position)];
    return o ? o->GetComponent<WeaponBehavior>() : nullptr;
}

void PlayerWeapons::RemoveAllWeapons() {
    // Only ownership is cleared; ammo and currentWeapon stay. Update then finds the current weapon
    // not owned and lowers its view model.
    for (int i = 0; i <= 8; ++i)
        if (WeaponBehavior* w = WeaponAt(i)) w->haveWeapon = false;
}

void PlayerWeapons::RemoveWeapon(int position) {
    if (WeaponBehavior* w = WeaponAt(position)) w->haveWeapon = false;
}

void PlayerWeapons::GiveAllWeaponsAndAmmo() {
    for (int i = 0; i < static_cast<int>(weaponOrder.size()); ++i) {
        if (WeaponBehavior* w = WeaponAt(i)) {
            w->haveWeapon = true;
            // Fills the reserve only; the rounds in the magazine are left as they are.
            w->ammo = w->maxAmmo;
        }
    }
}

// Walks the ring 2..8 from the current position and selects the first owned weapon: going right
// from 8 leads to 2, and from 3 to 5. If no other is owned it returns 2 without changing the
// selection.
int PlayerWeapons::SwitchWeapon(bool right) {
    const int start = currentWeapon;
    int cand = start;
    // From a position outside 2..8 the wrap never leads back to the start, so the search also ends once
    // it has gone round the whole cycle.
    for (int steps = 0; steps < 12; ++steps) {
        if (right) {
            cand += 1;
            if (cand > 8) cand = 2;
        } else {
            cand -= 1;
            if (cand < 2) cand = 8;
        }
        if (cand == start) break;
        // Position 4 is passed over even when owned; SelectWeapon can still reach it.
        if (cand == 4) continue;
        WeaponBehavior* w = WeaponAt(cand);
        if (w && w->haveWeapon) {
            Log::Info("Cur: " + std::to_string(start) + (right ? " Right: " : " Left: ") + std::to_string(cand));
            SelectWeapon(cand);
            return cand;
        }
    }
    return 2;
}

namespace {

GameObject* GrenadeAnimatorObject(WeaponBehavior* grenade) {
    return grenade ? grenade->gameObject()->FindChild("GrenadeFrag_Anim") : nullptr;
}

void PlayOn(GameObject* animObj, const char* state) {
    // A missing object or Animator is ignored, so a throw runs to its end without its animation.
    if (auto* a = animObj ? animObj->GetComponent<Animator>() : nullptr) a->Play(state);
}

// The grenade in the off hand: shown, and raised into view over a quarter of a second.
Task GrenadeDisplay(PlayerWeapons* pw) {
    WeaponBehavior* g = pw->WeaponAt(pw->grenadeWeapon);
    if (!g) co_return;
    GameObject* model = g->gameObject();
    model->SetActive(true);
    float t = 0.0f;
    while (t < 0.25f) {
        t += Time::deltaTime();
        // Falls from 1 to 0 as the model rises: at 0.1 s it is 0.6, which puts the model 0.21 m
        // below its rest position.
        float lower = 1.0f - std::clamp(t / 0.25f, 0.0f, 1.0f);
        model->localPosition = g->viewPosition + Vec3{0.0f, -kLoweredDrop * lower, 0.0f};
        co_await WaitForNextFrame{};
    }
    model->localPosition = g->viewPosition;
}

Task ThrowSequence(PlayerWeapons* pw) {
    WeaponBehavior* g = pw->WeaponAt(pw->grenadeWeapon);
    // No wait lies between this test and setting throwingGrenade, so two calls cannot both get
    // through. The flag holds for the whole sequence, about 3.5 s, with the release at about 1.4
    // s.
    if (!g || g->ammo <= 0 || pw->throwingGrenade) co_return;
    // (1) Off-hand throw: the gun goes down, the grenade comes up.
    pw->throwingGrenade = true;
    pw->weaponBeforeThrow = pw->currentWeapon;
    // While this is set, Update wants empty hands: it lowers the gun and refuses to fire. The half
    // second that follows is ample for the 1/7 s lowering.
    pw->throwHandsBusy = true;
    co_await WaitForSeconds{0.5f};
    // (2) Pull the pin.
    GameObject* animObj = GrenadeAnimatorObject(g);
    PlayOn(animObj, "Pull");
    PlayClipAtPoint(g->pullSound, g->gameObject()->position());
    // Runs alongside this sequence; its quarter second is over before the wait below ends.
    pw->StartCoroutine(GrenadeDisplay(pw));
    co_await WaitForSeconds{0.5f};
    // (3) The throwing motion.
    PlayOn(animObj, "Fire");
    co_await WaitForSeconds{0.4f};
    // (4) Let go.
    g->gameObject()->SetActive(true);
    g->Fire();
    co_await WaitForSeconds{0.1f};
    // (5) Out of grenades: nothing left in the hand. The gun comes back up.
    if (g->ammo < 1) g->gameObject()->SetActive(false);
    // The gun may return and fire from here, while throwingGrenade still holds off the next throw
    // for two more seconds.
    pw->throwHandsBusy = false;
    co_await WaitForSeconds{2.0f};
    // (6) Ready for the next throw; the off hand is put away.
    pw->throwingGrenade = false;
    if (pw->currentWeapon != pw->grenadeWeapon) g->gameObject()->SetActive(false);
}

}  // namespace

void PlayerWeapons::ThrowGrenade() {
    Log::Info("Experimental throw");
    // Each call starts a sequence, which ends at once if a throw is under way or no grenade is
    // left.
    StartCoroutine(ThrowSequence(this));
}

void PlayerWeapons::SelectWeapon(int position) {
    if (position < 0 || position >= static_cast<int>(weaponOrder.size())) return;
    // Only records the choice, without checking ownership; Update carries out the visible switch
    // over the next frames.
    currentWeapon = position;
}

void PlayerWeapons::ShowOnly(int position) {
    for (int i = 0; i < static_cast<int>(weaponOrder.size()); ++i) {
        GameObject* o = weaponOrder[static_cast<std::size_t>(i)];
        if (!o) continue;
        if (i == grenadeWeapon && i != position) continue;  // the off-hand grenade shows itself
        bool on = (i == position);
        if (o->activeSelf() != on) o->SetActive(on);
    }
}

void PlayerWeapons::Update() {
    float dt = Time::deltaTime();
    WeaponBehavior* cur = Current();
    // The view model on screen follows the selected weapon: the old one goes down, the new one comes up.
    int want = (cur && cur->haveWeapon && !throwHandsBusy) ? currentWeapon : -1;
    if (shown_ != want) {
        // lower_ runs from 0 (at rest) to 1 (fully lowered). At 60 frames a second it grows by
        // about 0.117 a frame, so the swap comes on the ninth.
        lower_ += dt * kSwitchSpeed;
        // Models are exchanged only at the bottom, or at once when the hands are empty. Setting
        // lower_ to 1 makes the new one rise from below; going back to the old choice before the
        // swap just raises it again.
        if (shown_ < 0 || lower_ >= 1.0f) {
            ShowOnly(want);
            shown_ = want;
            lower_ = 1.0f;
        }
    } else if (lower_ > 0.0f) {
        lower_ = std::max(0.0f, lower_ - dt * kSwitchSpeed);
    }
    if (shown_ < 0) lower_ = 0.0f;
    if (WeaponBehavior* sw = WeaponAt(shown_)) {
        // Worked out afresh from viewPosition each frame, so the drop and the recoil never add up
        // over time.
        sw->gameObject()->localPosition =
            sw->viewPosition + Vec3{0.0f, -kLoweredDrop * lower_, -kRecoilKick * sw->recoil};
    }

    if (Time::timeScale() <= 0.0f || dt <= 0.0f) return;
    GameObject* root = kit::RootOf(gameObject());
    if (FPSPlayer* p = root ? root->GetComponent<FPSPlayer>() : nullptr; p && p->dead()) return;
    // A shot needs the selected weapon to be the one on screen and at least 70% raised, about 0.1
    // s after it appears.
    if (!cur || !cur->haveWeapon || throwHandsBusy || shown_ != currentWeapon || lower_ > 0.3f) return;
    bool pull = cur->automatic ? (Input::FireHeld() || Input::FireDown()) : Input::FireDown();
    if (pull) cur->Fire();
    // Reloads without a key press, in the same frame as the last round if that emptied the
    // magazine.
    if (cur->doReload && cur->kind == WeaponKind::Hitscan && cur->bulletsLeft <= 0 && cur->ammo > 0) cur->Reload();
}

// ---------------------------------------------------------------------------------------------------
// WeaponPickup

void WeaponPickup::PickUpItem() {
    PlayerWeapons* pw = kit::PlayerInventory();
    if (!pw) {
        Log::Warning("WeaponPickup: no player to give the weapon to", gameObject());
        return;
    }
    WeaponBehavior* w = pw->WeaponAt(weaponPosition);
    if (!w) {
        Log::Warning("WeaponPickup: the player has no weapon at position " + std::to_string(weaponPosition),
                     gameObject());
        return;
    }
    // Gives ownership but no ammo. The failures above return before this, so the pickup then stays
    // in place, silent.
    w->haveWeapon = true;
    pw->SelectWeapon(weaponPosition);
    PlayClipAtPoint(pickupSound, gameObject()->position());
    if (removeOnUse) Destroy(gameObject());
}

}  // namespace hm
