// Input as the game and the first-person kit see it. The front-end (or the runner) feeds it each frame.
#pragma once

#include "platform/math.h"

namespace hm::Input {

// The device back key went down in this frame (Escape on the desktop). Holding it counts once.
bool BackKeyDown();

// Player controls read by the first-person kit.
// Movement on the ground plane: x strafe (right +), y forward (+), each -1..1.
Vec2 MoveAxis();
// Look movement of this frame in pointer units: x to the right, y upwards.
Vec2 LookDelta();
// The fire control is held / went down in this frame.
bool FireHeld();
bool FireDown();
// Jump went down in this frame.
bool JumpDown();

}  // namespace hm::Input
