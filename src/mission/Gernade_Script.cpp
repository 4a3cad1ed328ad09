/*
 * Shows the owned grenade count every frame and, once, adds it to the ammunition of the matching
 * kit weapon. The label reads Variables, not the weapon, so it follows the count that the kit hook
 * lowers with each throw.
 */
#include "mission/Gernade_Script.h"

#include <string>

#include "platform/math.h"
#include "platform/scene.h"
#include "state/Variables.h"

namespace hm {

void Gernade_Script::Start() { StartCoroutine(GetGernadeammo()); }

void Gernade_Script::Update() {
    if (RemainingGrenades) RemainingGrenades->text = std::to_string(Variables::totalGernades);
}

Task Gernade_Script::GetGernadeammo() {
    co_await WaitForSeconds{1.0f};
    GameObject* cam = MainCamera();
    CameraControl* control = cam ? cam->GetComponent<CameraControl>() : nullptr;
    weaponObj = control ? control->weaponObj : nullptr;
    PlayerWeaponsComponent = weaponObj ? weaponObj->GetComponentInChildren<PlayerWeapons>() : nullptr;
    if (!PlayerWeaponsComponent) co_return;
    for (GameObject* entry : PlayerWeaponsComponent->weaponOrder) {
        WeaponBehavior* weapon = entry ? entry->GetComponent<WeaponBehavior>() : nullptr;
        if (!weapon || weapon->weaponNumber != weaponNumber) continue;
        // From here weaponObj is the grenade weapon itself, no longer the holder the search began
        // from.
        weaponObj = entry;
        WeaponBehaviorComponent = weapon;
        // Adds to what the weapon already has: 2 rounds and 5 owned grenades make 7. Returning at
        // the first match keeps it to one weapon.
        weapon->ammo = SaturatingAdd(weapon->ammo, Variables::totalGernades);
        co_return;
    }
}

}  // namespace hm
