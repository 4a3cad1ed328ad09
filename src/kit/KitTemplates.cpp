// The kit's packaged templates: the player rig, the enemy soldier, its dead body and the thrown grenade.
// Shapes are the renderer's unit primitives (a 1 x 1 x 1 cube, a sphere of diameter 1, a capsule and a
// cylinder 1 wide and 2 tall) scaled by their renderer; their colours are what the desktop front-end draws.
#include <string>

#include "kit/KitUtil.h"
#include "kit/SoldierBody.h"
#include "platform/fpskit.h"
#include "platform/layout.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace hm {

namespace {

// FPSPlayer::Update falls back on the same radius and height when it finds no capsule, so keep
// them in step.
constexpr float kPlayerRadius = 0.4f;
constexpr float kPlayerHeight = 1.8f;
constexpr float kEyeHeight = 1.6f;

// Each call adds another renderer, so one object can carry a whole model made of several shapes,
// set apart by their offsets. A viewModel shape belongs to what the player holds in view.
MeshRenderer* Shape(GameObject* o, Primitive p, Vec3 scale, Color color, Vec3 offset = {}, bool viewModel = false) {
    auto* r = o->AddComponent<MeshRenderer>();
    r->primitive = p;
    r->scale = scale;
    r->color = color;
    r->offset = offset;
    r->viewModel = viewModel;
    return r;
}

// The rows of kWeapons fill these fields by position, so a field moved or inserted here shifts the
// values of every row.
struct WeaponStats {
    const char* name;
    int number;
    WeaponKind kind;
    float damage;
    float range;
    float fireRate;
    int clip;
    int ammo;
    int maxAmmo;
    float spread;
    bool automatic;
    const char* sound;
    Color color;
    Vec3 size;  // the view model's body
};

// Inventory positions: 0 empty hands, 1 machete, 2 knife, 3 pistol, 4 shotgun, 5 MP5, 6 AK48, 7 M16,
// 8 sniper, 9 a light machine gun (outside the switch cycle, given only by give-all), 10 the frag grenade
// (weapon number 10).
const WeaponStats kWeapons[] = {
    {"Hands", 0, WeaponKind::Melee, 10, 1.6f, 0.5f, 0, 0, 0, 0, false, "punch", {0.86f, 0.68f, 0.54f, 1}, {0.09f, 0.09f, 0.12f}},
    {"Machete", 1, WeaponKind::Melee, 45, 2.2f, 0.55f, 0, 0, 0, 0, false, "swing", {0.72f, 0.74f, 0.78f, 1}, {0.03f, 0.07f, 0.55f}},
    {"Knife", 2, WeaponKind::Melee, 50, 2.0f, 0.45f, 0, 0, 0, 0, false, "knife", {0.80f, 0.82f, 0.86f, 1}, {0.025f, 0.05f, 0.32f}},
    {"Pistol", 3, WeaponKind::Hitscan, 34, 90, 0.25f, 12, 96, 120, 0.008f, false, "shot_pistol", {0.16f, 0.16f, 0.18f, 1}, {0.05f, 0.10f, 0.22f}},
    {"Shotgun", 4, WeaponKind::Hitscan, 70, 30, 0.9f, 8, 40, 64, 0.03f, false, "shot_shotgun", {0.40f, 0.26f, 0.14f, 1}, {0.07f, 0.08f, 0.70f}},
    {"MP5", 5, WeaponKind::Hitscan, 22, 80, 0.09f, 30, 210, 300, 0.018f, true, "shot_mp5", {0.10f, 0.11f, 0.13f, 1}, {0.06f, 0.11f, 0.48f}},
    {"AK48", 6, WeaponKind::Hitscan, 32, 110, 0.11f, 30, 180, 270, 0.02f, true, "shot_ak48", {0.46f, 0.30f, 0.16f, 1}, {0.06f, 0.12f, 0.66f}},
    {"M16", 7, WeaponKind::Hitscan, 28, 120, 0.10f, 30, 180, 270, 0.014f, true, "shot_m16", {0.20f, 0.22f, 0.20f, 1}, {0.055f, 0.11f, 0.70f}},
    {"Sniper", 8, WeaponKind::Hitscan, 100, 250, 1.1f, 5, 40, 60, 0.001f, false, "shot_sniper", {0.24f, 0.30f, 0.22f, 1}, {0.06f, 0.10f, 0.95f}},
    {"M249", 9, WeaponKind::Hitscan, 26, 100, 0.08f, 100, 200, 400, 0.03f, true, "shot_m249", {0.14f, 0.15f, 0.12f, 1}, {0.08f, 0.14f, 0.80f}},
};

// Written to both the weapon object and its behaviour, so that the two start out equal.
const Vec3 kViewPosition{0.20f, -0.19f, 0.36f};

// Turns one table row into a hidden weapon object. The shapes follow from the kind: a gun for
// hitscan, a fist for number 0 and a blade for the rest.
GameObject* MakeWeapon(GameObject* parent, const WeaponStats& s) {
    GameObject* o = CreateObject(s.name, parent);
    o->localPosition = kViewPosition;
    auto* w = o->AddComponent<WeaponBehavior>();
    w->weaponNumber = s.number;
    w->displayName = s.name;
    w->kind = s.kind;
    w->damage = s.damage;
    w->range = s.range;
    w->fireRate = s.fireRate;
    // Only the guns reload; the melee rows have zeros for clip and ammo.
    w->doReload = s.kind == WeaponKind::Hitscan;
    w->bulletsPerClip = s.clip;
    // A gun starts with a full clip, and the row's ammo is counted apart from it.
    w->bulletsLeft = s.clip;
    w->ammo = s.ammo;
    w->maxAmmo = s.maxAmmo;
    w->spread = s.spread;
    w->automatic = s.automatic;
    w->fireSound = AudioClip{s.sound};
    w->viewPosition = kViewPosition;
    // Models are drawn at 80% of the table's size: the M16's 0.70 becomes 0.56 long.
    const Vec3 sz = s.size * 0.8f;
    // Factors below 1 darken and those above 1 brighten: the stock's 1.25 turns a red of 0.46 into
    // 0.575. The alpha stays at 1.
    auto shade = [&](float k) { return Color{s.color.r * k, s.color.g * k, s.color.b * k, 1.0f}; };
    if (s.kind == WeaponKind::Hitscan) {
        // Receiver, barrel, magazine, grip and stock; the muzzle flash at the barrel's end.
        float recv = sz.z * 0.5f;
        // A cube is centred on its offset, so half its length as offset makes the receiver start
        // at the weapon's origin. For the M16 it runs from 0 to 0.28.
        Shape(o, Primitive::Cube, Vec3{sz.x, sz.y, recv}, s.color, Vec3{0.0f, 0.0f, recv * 0.5f}, true);
        // Starts where the receiver ends and reaches the model's full length: 0.28 to 0.56 for the
        // M16.
        Shape(o, Primitive::Cube, Vec3{sz.x * 0.35f, sz.x * 0.35f, sz.z * 0.5f}, shade(0.55f),
              Vec3{0.0f, sz.y * 0.2f, recv + sz.z * 0.25f}, true);
        Shape(o, Primitive::Cube, Vec3{sz.x * 0.7f, sz.y * 1.1f, sz.x * 0.9f}, shade(0.6f),
              Vec3{0.0f, -sz.y * 0.9f, recv * 0.7f}, true);
        Shape(o, Primitive::Cube, Vec3{sz.x * 0.75f, sz.y * 0.9f, sz.x * 0.8f}, shade(0.75f),
              Vec3{0.0f, -sz.y * 0.75f, recv * 0.1f}, true);
        // The stock lies behind the origin; its offset is half its length, so its front end meets
        // the receiver at 0.
        Shape(o, Primitive::Cube, Vec3{sz.x * 0.8f, sz.y * 0.8f, sz.z * 0.28f}, shade(1.25f),
              Vec3{0.0f, -sz.y * 0.1f, -sz.z * 0.14f}, true);
        GameObject* muzzle = CreateObject("Muzzle", o);
        // At the barrel's height and 0.03 past its end, 0.59 for the M16. A change to the barrel's
        // length or offset must be repeated here.
        muzzle->localPosition = Vec3{0.0f, sz.y * 0.2f, recv + sz.z * 0.5f + 0.03f};
        auto* flash = Shape(muzzle, Primitive::Sphere, Vec3{0.09f, 0.09f, 0.14f}, Color{1.0f, 0.85f, 0.35f, 0.9f}, {}, true);
        flash->emissive = 1.0f;
        muzzle->SetActive(false);
        // The behaviour gets the hidden flash by pointer, so it has no need to search for it by
        // name.
        w->muzzleObj = muzzle;
    } else if (s.number == 0) {
        Shape(o, Primitive::Cube, sz, s.color, Vec3{0.0f, 0.0f, sz.z * 0.3f}, true);  // a fist
    } else {
        // Blade and handle.
        Shape(o, Primitive::Cube, Vec3{sz.x, sz.y, sz.z * 0.7f}, s.color, Vec3{0.0f, 0.0f, sz.z * 0.5f}, true);
        // The handle is centred on the origin and covers -0.15 to 0.15 of the length; the blade
        // covers 0.15 to 0.85, so the two just meet.
        Shape(o, Primitive::Cube, Vec3{sz.x * 1.6f, sz.y * 1.2f, sz.z * 0.3f}, Color{0.18f, 0.12f, 0.08f, 1},
              Vec3{0.0f, 0.0f, 0.0f}, true);
    }
    // Every weapon starts hidden, the empty hands included, although they are the current weapon
    // at the start.
    o->SetActive(false);
    return o;
}

// Built apart from the table because it needs the pull sound, the blast values and the fuse, for
// which the table has no columns.
GameObject* MakeGrenadeWeapon(GameObject* parent) {
    GameObject* o = CreateObject("GrenadeFrag", parent);
    Vec3 view{-0.26f, -0.22f, 0.40f};  // the off hand
    o->localPosition = view;
    auto* w = o->AddComponent<WeaponBehavior>();
    // Also its place in weaponOrder, since the ten table rows take 0 to 9.
    w->weaponNumber = 10;
    w->displayName = "Frag Grenade";
    w->kind = WeaponKind::Thrown;
    // Counts as owned from the start, so the ammo is what tells whether there is one to throw.
    w->haveWeapon = true;
    w->doReload = false;
    w->bulletsPerClip = 0;
    w->bulletsLeft = 0;
    w->ammo = 0;  // the game tops it up from the grenades owned
    w->maxAmmo = 10;
    w->fireRate = 0.0f;
    w->damage = 0.0f;
    w->range = 0.0f;
    w->spread = 0.0f;
    w->automatic = false;
    w->fireSound = AudioClip{"grenade_throw"};
    w->pullSound = AudioClip{"grenade_pull"};
    // The harm is described by the blast values alone; damage and range above stay at zero.
    w->explosionRadius = 6.0f;
    w->explosionDamage = 200.0f;
    w->fuseTime = 1.6f;
    w->viewPosition = view;
    // The model hangs on a child with the animator, which leaves the weapon object's own position
    // to the view.
    GameObject* model = CreateObject("GrenadeFrag_Anim", o);
    model->AddComponent<Animator>();
    Shape(model, Primitive::Sphere, Vec3{0.11f, 0.13f, 0.11f}, Color{0.22f, 0.32f, 0.16f, 1}, {}, true);
    Shape(model, Primitive::Cube, Vec3{0.03f, 0.04f, 0.03f}, Color{0.75f, 0.72f, 0.30f, 1}, Vec3{0.0f, 0.08f, 0.0f}, true);
    o->SetActive(false);
    return o;
}

GameObject* BuildPlayer(GameObject* parent) {
    GameObject* root = CreateObject("FPS Main_Player", parent);
    // The soldiers' AI and the look-ups in PlayerInventory and PlayerController find the player by
    // this tag.
    root->setTag("Player");
    auto* player = root->AddComponent<FPSPlayer>();
    auto* body = root->AddComponent<Collider>();
    body->shape = ColliderShape::Capsule;
    body->radius = kPlayerRadius;
    body->height = kPlayerHeight;
    // Raised by half its height, the capsule stands on the root's origin, so the player's position
    // is at the feet. The grenade's chest height and the AI's eye height for the player are
    // measured from there.
    body->center = Vec3{0.0f, kPlayerHeight * 0.5f, 0.0f};

    GameObject* cam = CreateObject("Main Camera", root);
    cam->setTag("MainCamera");
    cam->localPosition = Vec3{0.0f, kEyeHeight, 0.0f};
    cam->AddComponent<Camera>();
    auto* ctl = cam->AddComponent<CameraControl>();
    auto* look = cam->AddComponent<SmoothMouseLook>();
    // Makes the look turn the whole player sideways while only the camera tilts.
    look->body = root;

    GameObject* weaponsObj = CreateObject("Weapons", cam);
    auto* inv = weaponsObj->AddComponent<PlayerWeapons>();
    // The rows are in order of weapon number, so the index in weaponOrder equals the number; keep
    // it so when adding a row.
    for (const WeaponStats& s : kWeapons) inv->weaponOrder.push_back(MakeWeapon(weaponsObj, s));
    // Read before the grenade is added, so the size, 10 here, is the index it is about to get.
    inv->grenadeWeapon = static_cast<int>(inv->weaponOrder.size());
    inv->weaponOrder.push_back(MakeGrenadeWeapon(weaponsObj));
    inv->currentWeapon = 0;

    // CameraControl::player and weapons return null until these two links are set.
    ctl->playerObj = root;
    ctl->weaponObj = weaponsObj;

    // The full-screen fade sits at the top level so that the canvas draws it unshifted by the player.
    GameObject* fadeObj = CreateObject("LevelLoadFade");
    fadeObj->SetAnchors(layout::Stretch());
    auto* img = fadeObj->AddComponent<Image>();
    // Fully transparent until ApplyFade writes the first colour.
    img->color = Color{0.0f, 0.0f, 0.0f, 0.0f};
    auto* fade = fadeObj->AddComponent<LevelLoadFade>();
    fadeObj->SetActive(false);
    // The fade is not a child of the player, so this pointer is how ApplyDamage reaches it.
    player->levelLoadFade = fade;
    return root;
}

GameObject* BuildEnemy(GameObject* parent) {
    GameObject* root = CreateObject("Enemy Soldier", parent);
    root->setTag("Enemy");
    // Made before the hit locations, as the torso and the soldier's parts are given its pointer.
    auto* health = root->AddComponent<CharacterDamage>();
    health->hitPoints = 100.0f;
    health->maxHitPoints = 100.0f;
    // If no template is found, CharacterDamage removes the soldier on death and leaves no body.
    health->deadReplacement = Resources::LoadTemplate("Enemy Dead Body");
    // CharacterDamage starts a ragdoll fall only for more than one physics body, so this soldier
    // is replaced by the dead body instead.
    health->physicsBodies = 1;
    root->AddComponent<AI>();
    auto* voice = root->AddComponent<AudioSource>();
    voice->clip = AudioClip{"enemy_voice"};

    // The torso's hit location is the root's own capsule (hips to shoulders); the head, the arms and the
    // legs are hit locations of their own on the soldier's parts.
    constexpr float torsoHeight = 0.84f;
    auto* body = root->AddComponent<Collider>();
    body->shape = ColliderShape::Capsule;
    body->radius = 0.27f;
    body->height = torsoHeight;
    // The centre is at 1.08, so the capsule spans 0.66 to 1.50 above the feet.
    body->center = Vec3{0.0f, 0.66f + torsoHeight * 0.5f, 0.0f};
    auto* bodyPart = root->AddComponent<LocationDamage>();
    bodyPart->characterDamage = health;
    // The torso takes the damage as it is: a pistol's 34 needs three hits to use up 100 hit
    // points.
    bodyPart->damageFactor = 1.0f;
    // Each soldier gets the next look; on death CharacterDamage passes it on to the body.
    kit::BuildSoldierParts(root, health, kit::NextSoldierLook());
    return root;
}

GameObject* BuildDeadBody(GameObject* parent) {
    GameObject* root = CreateObject("Enemy Dead Body", parent);
    root->AddComponent<kit::DeadBody>();
    // The parts get no enemy to hurt, and the plain look is a placeholder until PassOnSoldierLook
    // copies that of the killed soldier.
    kit::BuildSoldierParts(root, nullptr, kit::SoldierLook{});
    // A dark red disc on the ground: a cylinder is 2 tall, so a scale of 0.01 makes it 0.02 thick,
    // and the offset of 0.01 rests its underside at 0.
    Shape(root, Primitive::Cylinder, Vec3{1.1f, 0.01f, 1.1f}, Color{0.38f, 0.05f, 0.04f, 1}, Vec3{0.0f, 0.01f, -0.9f});
    return root;
}

GameObject* BuildGrenadeBody(GameObject* parent) {
    GameObject* root = CreateObject("Frag Grenade Body", parent);
    auto* col = root->AddComponent<Collider>();
    col->shape = ColliderShape::Sphere;
    // Half the width of the sphere drawn below, so the collider fits the model.
    col->radius = 0.09f;
    col->isTrigger = true;  // it flies through the player and enemies; only cover and the ground stop it
    root->AddComponent<kit::GrenadeBody>();
    Shape(root, Primitive::Sphere, Vec3{0.18f, 0.2f, 0.18f}, Color{0.22f, 0.32f, 0.16f, 1});
    return root;
}

}  // namespace

// The names are the keys for loading: BuildEnemy asks for the dead body by exactly this string. It
// does so only when a soldier is built, so the order of these calls is free as long as all are
// made before the first one.
void RegisterKitTemplates() {
    Resources::RegisterTemplate(ObjectTemplate{"Enemy Dead Body", BuildDeadBody});
    Resources::RegisterTemplate(ObjectTemplate{"Frag Grenade Body", BuildGrenadeBody});
    Resources::RegisterTemplate(ObjectTemplate{"Enemy Soldier", BuildEnemy});
    Resources::RegisterTemplate(ObjectTemplate{"FPS Main_Player", BuildPlayer});
}

}  // namespace hm
