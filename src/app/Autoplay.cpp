#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/SceneQuery.h"
#include "mission/LevelManager.h"
#include "platform/fpskit.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace hm::app {

namespace {

constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
// Where the bot aims on an enemy (heights above its feet): the head when close, else the chest.
constexpr float kHeadHeight = 1.62f;
constexpr float kChestHeight = 1.0f;
constexpr float kHeadShotRange = 12.0f;
// Share of the remaining aim error asked for per frame (the look's own smoothing comes on top).
constexpr float kAimGain = 0.30f;
constexpr float kLowHealth = 40.0f;
constexpr float kGrenadeMin = 10.0f, kGrenadeMax = 24.0f, kGroupRadius = 6.0f;
// Seconds without a visible enemy before the bot goes looking for one.
constexpr float kPatience = 2.5f;

Vec3 Flat(const Vec3& v) { return Vec3{v.x, 0.0f, v.z}; }

// The enemy whose body or head the collider belongs to, or nullptr.
CharacterDamage* EnemyOf(Collider* c) {
    if (!c) return nullptr;
    GameObject* o = c->gameObject();
    if (auto* l = o->GetComponent<LocationDamage>()) return l->characterDamage;
    for (; o; o = o->parent())
        if (auto* cd = o->GetComponent<CharacterDamage>()) return cd;
    return nullptr;
}

}  // namespace

bool Autoplayer::MissionOver() {
    if (LevelManager::paused) return true;
    if (auto* lm = FindFirstComponent<LevelManager>(false)) {
        if ((lm->WonMenu && lm->WonMenu->activeInHierarchy()) || (lm->LoseMenu && lm->LoseMenu->activeInHierarchy()))
            return true;
    }
    if (FPSPlayer* p = FindPlayer(); p && p->dead()) return true;
    return false;
}

engine::FrameInput Autoplayer::Think() {
    ++frame_;
    engine::FrameInput in;
    const float dt = Time::unscaledDeltaTime() > 0.0f ? Time::unscaledDeltaTime() : 1.0f / 60.0f;
    grenadeCooldown_ = std::max(0.0f, grenadeCooldown_ - dt);
    packCooldown_ = std::max(0.0f, packCooldown_ - dt);
    switchCooldown_ = std::max(0.0f, switchCooldown_ - dt);

    FPSPlayer* player = FindPlayer();
    GameObject* cam = MainCamera();
    if (!player || !cam || player->dead() || Time::timeScale() <= 0.0f) {
        fireWasHeld_ = false;
        return in;
    }
    GameObject* me = player->gameObject();
    const Vec3 eye = cam->position();
    const Vec3 feet = me->position();

    // A health pack when low, through the HUD's button (the button knows whether one can be used).
    if (player->hitPoints < kLowHealth && packCooldown_ <= 0.0f) {
        if (TapButtonBoundTo("HealthButton_Script.addhealth")) ++packs_;
        packCooldown_ = 1.0f;
    }

    // The target: the nearest enemy in plain view, else the nearest one at all.
    CharacterDamage* target = nullptr;
    bool visible = false;
    float best = std::numeric_limits<float>::infinity();
    const auto enemies = LiveEnemies();
    for (CharacterDamage* e : enemies) {
        const Vec3 at = e->gameObject()->position();
        const float d = Distance(Flat(at), Flat(feet));
        const bool seen = Physics::LineOfSight(eye, at + Vec3{0.0f, kChestHeight, 0.0f}, me, e->gameObject()) ||
                          Physics::LineOfSight(eye, at + Vec3{0.0f, kHeadHeight, 0.0f}, me, e->gameObject());
        // Any visible enemy beats every hidden one.
        const float score = d + (seen ? 0.0f : 1000.0f);
        if (score < best) {
            best = score;
            target = e;
            visible = seen;
        }
    }
    if (!target) {
        stuckTimer_ = 0.0f;
        fireWasHeld_ = false;
        return in;
    }

    const Vec3 enemyFeet = target->gameObject()->position();
    const float dist = Distance(Flat(enemyFeet), Flat(feet));
    const bool headClear = Physics::LineOfSight(eye, enemyFeet + Vec3{0.0f, kHeadHeight, 0.0f}, me, target->gameObject());
    const bool chestClear = Physics::LineOfSight(eye, enemyFeet + Vec3{0.0f, kChestHeight, 0.0f}, me, target->gameObject());
    float aimHeight = (dist < kHeadShotRange && headClear) || !chestClear ? kHeadHeight : kChestHeight;
    const Vec3 aimPoint = enemyFeet + Vec3{0.0f, aimHeight, 0.0f};

    // Turn towards the aim point: errors measured in the camera's own frame, so no angle convention matters.
    const Vec3 fwd = cam->forward();
    const Vec3 dir = (aimPoint - eye).Normalized();
    const Vec3 fwdFlat = Flat(fwd).Normalized();
    const Vec3 rightFlat = Vec3{fwdFlat.z, 0.0f, -fwdFlat.x};
    float yawErr = std::atan2(Dot(Flat(dir), rightFlat), Dot(Flat(dir), fwdFlat)) * kRadToDeg;
    // The right vector above follows the world's handedness only if it matches the camera's.
    if (Dot(rightFlat, Flat(cam->right())) < 0.0f) yawErr = -yawErr;
    const float pitchErr = (std::asin(std::clamp(dir.y, -1.0f, 1.0f)) - std::asin(std::clamp(fwd.y, -1.0f, 1.0f))) * kRadToDeg;

    float sensitivity = 0.0f;
    if (auto* look = cam->GetComponent<SmoothMouseLook>()) sensitivity = look->sensitivity;
    const float degPerUnit = sensitivity * SmoothMouseLook::degreesPerUnit;
    if (degPerUnit > 1e-6f) {
        in.look.x = yawErr * kAimGain / degPerUnit;
        in.look.y = pitchErr * kAimGain / degPerUnit;
    }

    // Fire while the crosshair's ray meets the target (or any live enemy).
    bool onTarget = false;
    if (visible) {
        RaycastHit hit;
        if (Physics::Raycast(eye, fwd, 200.0f, hit, me)) {
            CharacterDamage* hitEnemy = EnemyOf(hit.collider);
            onTarget = hitEnemy && !hitEnemy->dead();
        }
    }
    PlayerWeapons* weapons = FindPlayerWeapons();
    WeaponBehavior* gun = weapons ? weapons->Current() : nullptr;
    if (gun) {
        const int left = gun->bulletsLeft + gun->ammo;
        if (gun == lastGun_ && left < roundsLeft_) rounds_ += roundsLeft_ - left;
        lastGun_ = gun;
        roundsLeft_ = left;
    }
    // A knife in hand or an empty gun while another gun with rounds is owned: the HUD's switch button
    // steps through the weapons the player has until a loaded gun comes up.
    auto loaded = [](const WeaponBehavior* w) {
        return w && w->haveWeapon && w->kind == WeaponKind::Hitscan && w->bulletsLeft + w->ammo > 0;
    };
    bool otherLoaded = false;
    if (weapons) {
        for (int i = 0; i <= 8; ++i)
            if (WeaponBehavior* w = weapons->WeaponAt(i); w != gun && loaded(w)) otherLoaded = true;
    }
    if (gun && !loaded(gun) && otherLoaded && switchCooldown_ <= 0.0f && !weapons->throwingGrenade) {
        TapButtonBoundTo("WeaponEquipManager.SwitchWeapon(true)");
        switchCooldown_ = 0.6f;
    }
    // With nothing but a blade, the bot has to close in.
    const bool meleeOnly = gun && gun->kind == WeaponKind::Melee && !otherLoaded;
    if (meleeOnly && onTarget && dist > gun->range) onTarget = false;

    if (onTarget && gun && gun->haveWeapon) {
        in.fireHeld = true;
        in.fireDown = !fireWasHeld_ || !gun->automatic;
        if (!gun->automatic && (frame_ % 2) == 0) in.fireDown = false;  // a fresh pull each other frame
    }
    fireWasHeld_ = in.fireHeld;

    // A grenade at a group in view, at a distance where the blast cannot reach the bot.
    if (visible && grenadeCooldown_ <= 0.0f && weapons && !weapons->throwingGrenade && dist > kGrenadeMin &&
        dist < kGrenadeMax && std::abs(yawErr) < 4.0f) {
        WeaponBehavior* g = weapons->WeaponAt(weapons->grenadeWeapon);
        int group = 0;
        for (CharacterDamage* e : enemies)
            if (Distance(Flat(e->gameObject()->position()), Flat(enemyFeet)) < kGroupRadius) ++group;
        if (g && g->ammo > 0 && group >= 2) {
            if (TapButtonBoundTo("WeaponEquipManager.ThrowGrenade")) ++grenades_;
            grenadeCooldown_ = 4.0f;
        }
    }

    // Moving: hold the ground while there is something to shoot; otherwise go and find the target,
    // stepping sideways round whatever stops the walk.
    if (visible && !meleeOnly) {
        hiddenTimer_ = 0.0f;
        stuckTimer_ = 0.0f;
        detourTimer_ = 0.0f;
    } else {
        if (visible) hiddenTimer_ = kPatience + 1.0f;  // a blade needs reach: go now
        hiddenTimer_ += dt;
        if (hiddenTimer_ > kPatience) {
            const Vec3 walk = Flat(enemyFeet - feet).Normalized();
            const Vec3 pf = Flat(me->forward()).Normalized();
            Vec3 pr{pf.z, 0.0f, -pf.x};
            if (Dot(pr, Flat(me->right())) < 0.0f) pr = -pr;
            in.move.y = Dot(walk, pf);
            in.move.x = Dot(walk, pr);
            if (detourTimer_ > 0.0f) {
                detourTimer_ -= dt;
                in.move.x = detourSign_;
                in.move.y = 0.3f;
            }
            const float moved = Distance(Flat(feet), Flat(lastPosition_));
            if (moved < 0.5f * dt) {
                stuckTimer_ += dt;
                if (stuckTimer_ > 0.4f) {
                    detourSign_ = -detourSign_;
                    detourTimer_ = 1.0f;
                    stuckTimer_ = 0.0f;
                }
            } else {
                stuckTimer_ = 0.0f;
            }
        }
    }
    lastPosition_ = feet;
    return in;
}

}  // namespace hm::app
