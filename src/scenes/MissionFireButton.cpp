/*
 * Goes from the main camera through its control and weapons to the current weapon, and does
 * nothing if a link is null or the weapon is not held.
 */
#include "scenes/MissionFireButton.h"

#include "platform/fpskit.h"
#include "platform/scene.h"

namespace hm {

void MissionFireButton::Fire() {
    GameObject* cam = MainCamera();
    CameraControl* control = cam ? cam->GetComponent<CameraControl>() : nullptr;
    PlayerWeapons* weapons = control ? control->weapons() : nullptr;
    WeaponBehavior* current = weapons ? weapons->Current() : nullptr;
    if (current && current->haveWeapon) current->Fire();
}

}  // namespace hm
