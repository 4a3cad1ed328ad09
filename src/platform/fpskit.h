// The first-person kit: player controller, weapon inventory, weapons, pickups, enemies with hit
// locations and their AI, the camera rig and look, and the level-load fade.
//
// The game extends the kit through the hooks in KitHooks, each called at one fixed point of a kit
// routine (documented on each hook). A hook left empty is skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace hm {

class CharacterDamage;
class LocationDamage;
class WeaponBehavior;
class SmoothMouseLook;
class PlayerWeapons;
class LevelLoadFade;
class Collider;

// ---------------------------------------------------------------------------------------------------
// Player

// The player controller, on the player object created from the template "FPS Main_Player". It moves
// the player from Input (walk, strafe, jump), keeps the hit points and handles the player's death.
// It reads the int preference "Game Type" (default 0) when it is created.
class FPSPlayer : public Component {
public:
    float hitPoints = 100.0f;
    float maximumHitPoints = 100.0f;
    // While set, damage does not lower the hit points.
    bool invulnerable = false;
    float walkSpeed = 6.0f;
    float jumpSpeed = 5.5f;
    float gravity = 20.0f;
    int gameType = 0;  // the "Game Type" preference read at creation
    // The full-screen fade that the player's death starts (created with the player by the template).
    LevelLoadFade* levelLoadFade = nullptr;
    AudioClip healSound{"heal"};
    AudioClip healthPackSound{"health_pack"};
    AudioClip hurtSound{"player_hurt"};

    // Heals by `amount`, capped at maximumHitPoints; a player with fewer than 1 hit point (dead) is not
    // healed. `isHealthPack` only selects the pickup sound.
    void HealPlayer(float amount, bool isHealthPack = false);
    // Lowers the hit points (not below 0) unless invulnerable or already dead; at 0 or less the player
    // dies: the level-load fade starts its fade-out in black over 1.2 s (see KitHooks::onPlayerFadeOutEnd).
    // A damage of 0 or less (or not a number) changes nothing.
    void ApplyDamage(float damage);
    bool dead() const { return dead_; }
    // Seconds since the last damage taken (the front-end's red flash); large when never hit.
    float sinceLastHit = 1e9f;
    // ApplyDamage with the point the hit came from (an enemy's gun, a grenade), kept for the HUD's
    // damage-direction arrows. Damage taken through plain ApplyDamage has no source.
    void ApplyDamageFrom(float damage, const Vec3& source);
    Vec3 lastHitSource;
    bool lastHitHasSource = false;
    // The hits this player landed on live enemies (counted by the enemies' damage routine), for the HUD's
    // hit marker: all of them, those on a head's hit location (explosions aside), and those that killed.
    int hitsLanded = 0;
    int headHitsLanded = 0;
    int killsLanded = 0;

    bool grounded() const { return grounded_; }

    void Awake() override;
    void Update() override;

private:
    bool dead_ = false;
    bool grounded_ = true;
    float verticalSpeed_ = 0.0f;
    GameObject::Ref camera_;  // the object of the camera on the player, found once
    // Where the player last put itself (and told the collision world), while it has.
    bool placed_ = false;
    Vec3 placedAt_;
};

// The camera rig, on the main camera: refers to the player object and to the player's weapon object
// (which carries the PlayerWeapons inventory on itself or below it).
class CameraControl : public Component {
public:
    GameObject* playerObj = nullptr;
    GameObject* weaponObj = nullptr;
    // The player controller of playerObj, or nullptr.
    FPSPlayer* player() const;
    // The inventory on weaponObj or below it, or nullptr.
    PlayerWeapons* weapons() const;
};

// Camera look: turns the view from Input::LookDelta. At its start and at the start of each update,
// before it computes the turn, it calls KitHooks::onCameraLook (the game reads its settings there).
// The turn is LookDelta x sensitivity x degreesPerUnit degrees, blended over frames by smoothSpeed: the
// share of the remaining turn taken per 1/60 s (1 = no smoothing). A smoothing speed of 0 or less (a
// store without the setting) is taken as no smoothing, so the view never freezes. Pitch is clamped to
// minimumPitch..maximumPitch (positive pitch looks down). The view holds still while the game is frozen.
// With invertY the vertical look turns the other way; a look delta the input marks as unsmoothed
// (Input::LookUnsmoothed) is taken whole in its frame.
class SmoothMouseLook : public Component {
public:
    static constexpr float degreesPerUnit = 0.1f;
    float sensitivity = 3.0f;
    float smoothSpeed = 0.3f;
    bool invertY = false;
    float minimumPitch = -80.0f;
    float maximumPitch = 80.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    GameObject* body = nullptr;  // turned in yaw; this object is turned in pitch

    void Start() override;
    void Update() override;

private:
    Vec2 smoothed_;
};

// ---------------------------------------------------------------------------------------------------
// Weapons

enum class WeaponKind { Hitscan, Melee, Thrown };

// A weapon of the player's inventory (one object per weapon in PlayerWeapons::weaponOrder).
class WeaponBehavior : public Component {
public:
    int weaponNumber = 0;   // the kit's weapon number (the frag grenade is 10)
    std::string displayName;
    WeaponKind kind = WeaponKind::Hitscan;
    bool haveWeapon = false;
    // Reloads from a magazine (guns); a weapon without one (the grenade) spends its own ammunition.
    bool doReload = true;
    int bulletsPerClip = 30;
    int bulletsLeft = 30;   // in the magazine
    int ammo = 90;          // spare ammunition (the grenade: grenades carried)
    int maxAmmo = 240;
    float damage = 25.0f;
    float range = 120.0f;
    float fireRate = 0.1f;  // seconds between shots
    float reloadTime = 1.6f;
    float spread = 0.01f;   // radians
    bool automatic = true;
    AudioClip fireSound;
    AudioClip reloadSound{"reload"};
    // The trigger pulled on an empty magazine with nothing left to reload from.
    AudioClip dryFireSound{"dry_fire"};
    AudioClip pullSound;    // thrown weapons: the pin pulled
    // Thrown weapons: the explosion.
    float explosionRadius = 6.0f;
    float explosionDamage = 200.0f;
    float fuseTime = 1.6f;
    float throwSpeed = 15.0f;
    // The body a thrown weapon throws (nullptr: "Frag Grenade Body").
    const ObjectTemplate* thrownBody = nullptr;
    // Where the view model rests under the camera (the switch and recoil animations move it from here).
    Vec3 viewPosition;
    // Shown while the muzzle flash lasts (may be null).
    GameObject* muzzleObj = nullptr;

    // Front-end feedback: seconds of muzzle flash left and the recoil kick (0..1), decaying.
    float muzzleFlash = 0.0f;
    float recoil = 0.0f;
    // Seconds since the last dry click (the HUD's ammo flash); large when never.
    float sinceDryFire = 1e9f;
    bool reloading() const { return reloading_; }
    // How far the running reload has come, 0..1 (0 when none runs).
    float reloadProgress() const;

    // Fires once if the weapon can (cooldown, ammunition). Hitscan: a ray from the main camera; the
    // nearest hit location or enemy takes the damage as the player's hit. Melee: a short ray. Thrown:
    // throws a grenade body that explodes after fuseTime. Each shot ends in the single-shot routine:
    // a weapon with a magazine loses one round from it; a weapon without one loses one ammunition and
    // calls KitHooks::onSingleShotWithoutMagazine. An empty magazine starts a reload instead; with no
    // spare ammunition either, the trigger clicks dry (at most every kDryFireRepeat seconds of a held trigger).
    static constexpr float kDryFireRepeat = 0.3f;
    bool Fire();
    void Reload();
    void Update() override;

private:
    float cooldown_ = 0.0f;
    float reloadLeft_ = 0.0f;
    bool reloading_ = false;
};

// The player's weapons in a fixed order. The game relies on these positions: 2 knife, 3 pistol,
// 5 MP5, 6 AK48, 7 M16, 8 sniper; 0, 1 and 4 hold no gun of the equip set; the frag grenade (weapon
// number 10) sits after them. The kit's player has: 0 empty hands, 1 machete, 4 shotgun, 9 a light
// machine gun (outside the switch cycle) and the frag grenade at position 10.
class PlayerWeapons : public Component {
public:
    std::vector<GameObject*> weaponOrder;
    int currentWeapon = 0;  // position in weaponOrder of the selected weapon
    int grenadeWeapon = 10;  // position of the frag grenade
    bool throwingGrenade = false;

    WeaponBehavior* WeaponAt(int position) const;
    WeaponBehavior* Current() const { return WeaponAt(currentWeapon); }

    // Clears the have-weapon flag of positions 0 to 8. Nothing is selected or dropped.
    void RemoveAllWeapons();
    // Clears the have-weapon flag at `position`; a position outside the list changes nothing.
    void RemoveWeapon(int position);
    // Every weapon: have-weapon set, ammunition to its maximum.
    void GiveAllWeaponsAndAmmo();
    // From the current position: right steps +1 (above 8 becomes 2), left steps -1 (below 2 becomes 8),
    // position 4 is passed over; stops at the first owned weapon or back at the start. Found: logs
    // "Cur: " + current + " Right: " (or " Left: ") + new, selects it and returns it; else returns 2.
    int SwitchWeapon(bool right);
    // Logs "Experimental throw" and runs the off-hand throw sequence (pull, fire, 0.5/0.5/0.4/0.1/2.0 s).
    void ThrowGrenade();
    // Starts the selection of the weapon at `position` (the switch animation); no check of ownership.
    void SelectWeapon(int position);
    // The weapon whose view model is on screen (-1: none); differs from currentWeapon during a switch.
    int shownWeapon() const { return shown_; }
    bool switching() const { return shown_ != currentWeapon || lower_ > 0.0f; }
    // Fires the current weapon from Input (held or pressed) and reloads when empty.
    void Update() override;

    // Kit bookkeeping for the throw sequence.
    int weaponBeforeThrow = -1;
    bool throwHandsBusy = false;  // the throw has the hands (no gun fire) until the grenade has left

private:
    void ShowOnly(int position);
    int shown_ = -1;
    float lower_ = 0.0f;  // 0 raised .. 1 lowered out of view
};

// A weapon pickup in the scene. PickUpItem gives the player its weapon (have-weapon set), starts the
// selection of that weapon and plays the pickup sound. With removeOnUse off it stays in the scene.
class WeaponPickup : public Component {
public:
    int weaponPosition = 5;  // position of the weapon in the player's PlayerWeapons::weaponOrder
    bool removeOnUse = false;
    AudioClip pickupSound{"pickup"};
    void PickUpItem();
};

// ---------------------------------------------------------------------------------------------------
// Enemies

// Enemy health. ApplyDamage runs, in order: (1) a hit on an enemy at 0 hit points or less is ignored;
// (2) the reaction and the loss of hit points (to exactly 0 when the damage is at least what is left),
// recording the attack direction, attacker position and hit time; (3) still above 0: return; (4) the
// death event, voice stopped; (5) KitHooks::onEnemyKilled (the game's KillMonster and kill count);
// (6) the body: a ragdoll when the enemy has more than one physics body, otherwise the dead-body
// replacement, which calls KitHooks::onDeadBodyReplaced after the replacement has been created and pushed
// and before the enemy object is removed. Start calls KitHooks::onEnemyStart.
class CharacterDamage : public Component {
public:
    float hitPoints = 100.0f;
    float maxHitPoints = 100.0f;
    // The template of the dead body that replaces the enemy (nullptr: none configured).
    const ObjectTemplate* deadReplacement = nullptr;
    int physicsBodies = 1;
    Vec3 lastAttackDirection;
    Vec3 lastAttackerPosition;
    double lastHitTime = -1.0;
    // Raised once, when the hit points reach 0.
    Event<> onDeath;
    bool ragdollActive = false;
    bool dead() const { return hitPoints <= 0.0f; }

    void ApplyDamage(float damage, const Vec3& attackDir, const Vec3& attackerPos, GameObject* attacker,
                     bool isPlayer, bool isExplosion, GameObject* hitBody = nullptr, float force = 0.0f);
    void Start() override;
};

// A hit-location collider of an enemy (head, body, limbs) with a damage factor. Only the head carries a
// head-shot sound. ApplyDamage: (1) no enemy linked: logs the kit's configuration error, ignores the hit;
// (2) a hit not made by the player goes to the enemy unchanged and ends; (3) a player's hit passes
// damage x damageFactor to the enemy, then the head-hit test (head-shot sound present, headHit false,
// enemy now dead, attacker closer than 10000 units, no explosion); (4) passed: head-shot sound, headHit
// set, then KitHooks::onHeadHit.
class LocationDamage : public Component {
public:
    CharacterDamage* characterDamage = nullptr;
    float damageFactor = 1.0f;
    AudioClip headShot;  // empty on every body part but the head
    bool headHit = false;

    void ApplyDamage(float damage, const Vec3& attackDir, const Vec3& attackerPos, GameObject* attacker,
                     bool isPlayer, bool isExplosion);
};

// Enemy AI: walks to the player around cover, and attacks within range with line of sight.
class AI : public Component {
public:
    float walkSpeed = 3.2f;
    float attackRange = 18.0f;
    float attackDamage = 6.0f;
    float attackInterval = 1.4f;
    float sightRange = 80.0f;
    // Chance that an attack hits the player (drawn from the seeded random source).
    float accuracy = 0.55f;
    // Closest distance the enemy walks up to the player when it can see them.
    float stopDistance = 7.0f;
    // Room kept free around every enemy.
    float spacing = 1.4f;
    float radius = 0.4f;
    float height = 1.8f;
    AudioClip attackSound{"shot_enemy"};
    // Set by a hit: the enemy goes for the player whatever the distance.
    bool alerted = false;
    // Seconds to the next attack.
    float attackTimer = 0.0f;
    // Engaged with the player in sight and within range (the soldier's aim pose).
    bool aiming() const { return aiming_; }
    void Start() override;
    void Update() override;

private:
    float verticalSpeed_ = 0.0f;
    bool aiming_ = false;
    // Whether the soldier saw the player the last time it looked.
    bool sawPlayer_ = false;
    // The corner of the cover the enemy is walking round (while that box blocks the way).
    bool hasWaypoint_ = false;
    Vec3 waypoint_;
    const Collider* waypointBox_ = nullptr;
    GameObject::Ref player_;
    FPSPlayer* playerController_ = nullptr;
    // The last way to the player faced, and its yaw.
    bool faced_ = false;
    Vec3 facedDir_;
    float facedYaw_ = 0.0f;
    // How the soldier last turned and placed itself (and told the collision world), once it has.
    bool turned_ = false, placed_ = false;
    Vec3 turnedTo_, placedAt_;
    // The soldier's health as last looked up, good while no component has been added anywhere since (a
    // crowd's soldiers then keep their objects' component lists out of each frame's way).
    const CharacterDamage* health_ = nullptr;
    std::uint64_t healthAt_ = 0;
};

// ---------------------------------------------------------------------------------------------------
// Fade

// The level-load fade: a full-screen image over everything. FadeOut(length) runs: colour with opacity 0;
// each frame while elapsed < length: elapsed += game delta, opacity = elapsed / length; then
// KitHooks::onPlayerFadeOutEnd; then a wait of 1 s of game time, then the fade's object is hidden.
class LevelLoadFade : public Component {
public:
    Color fadeColor{0, 0, 0, 1};
    float opacity = 0.0f;
    // Shows the fade's object and starts the fade-out sequence on it.
    void FadeOut(float length);
    bool fading = false;
};

// ---------------------------------------------------------------------------------------------------
// The look of a fight

// Put one in a mission scene: at its awake it empties the fight's effect pools (platform/effects.h) and
// seeds their own random draws with `seed`, and the soldiers made after it wear the uniform of `world`
// (1 a desert one, 2 a winter one), with an officer and a heavy among them. Nothing the game reads
// changes with it.
class BattleLook : public Component {
public:
    int world = 1;
    std::uint32_t seed = 1;
    void Awake() override;
};

// ---------------------------------------------------------------------------------------------------
// The game's hooks inside the kit.
struct KitHooks {
    // CharacterDamage::Start (every enemy that comes to life).
    static inline std::function<void(CharacterDamage&)> onEnemyStart;
    // CharacterDamage::ApplyDamage step 5, once per enemy death.
    static inline std::function<void(CharacterDamage&)> onEnemyKilled;
    // Inside the dead-body replacement, before the old enemy object is removed.
    static inline std::function<void(CharacterDamage&)> onDeadBodyReplaced;
    // LocationDamage::ApplyDamage when the head-hit test passes.
    static inline std::function<void(LocationDamage&)> onHeadHit;
    // The single-shot routine of a weapon without a magazine, after a non-melee shot.
    static inline std::function<void(WeaponBehavior&)> onSingleShotWithoutMagazine;
    // LevelLoadFade::FadeOut once elapsed has reached the fade length.
    static inline std::function<void()> onPlayerFadeOutEnd;
    // SmoothMouseLook at its start and at the start of each update, before the turn.
    static inline std::function<void(SmoothMouseLook&)> onCameraLook;
};

// The packaged templates the kit registers with Resources at start-up: "FPS Main_Player" (player,
// camera rig with the weapon object and inventory, fade), "Enemy Soldier", "Enemy Dead Body",
// "Frag Grenade Body".
void RegisterKitTemplates();

}  // namespace hm
