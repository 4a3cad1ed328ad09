// The player whom the mission HUD shows: the one the main camera's rig carries.
#pragma once

#include "platform/fpskit.h"

namespace hm::hudplayer {

// The player controller, or nullptr before the player has come into the scene.
FPSPlayer* Player();
// The selected weapon while the player holds it, or nullptr.
WeaponBehavior* GunInHand();

}  // namespace hm::hudplayer
