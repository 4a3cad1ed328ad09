// What the parts of the mission HUD share: the player they show (the one the main camera's rig carries)
// and their refresh after the frame's updates.
#pragma once

#include <functional>

#include "platform/fpskit.h"
#include "platform/timing.h"

namespace hm::hudplayer {

// The player controller, or nullptr before the player has come into the scene.
FPSPlayer* Player();
// The selected weapon while the player holds it, or nullptr.
WeaponBehavior* GunInHand();

// Runs `refresh` at once and then after the updates of every frame: the HUD shows the state that each
// frame ended with, whatever the order in which the kit's components (and enemies spawned later) update.
Task EveryFrame(std::function<void()> refresh);

}  // namespace hm::hudplayer
