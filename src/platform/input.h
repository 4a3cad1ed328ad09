// Input as the game and the first-person kit see it. The front-end (or the runner) feeds it each frame.
#pragma once

#include <string>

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
// The look movement of this frame is to be applied as it is, without the look's smoothing (a mouse,
// when the player has turned its smoothing off).
bool LookUnsmoothed();

// The name of a keyboard key that went down in this frame ("W", "Space", "Left Shift": the front-end's
// key names), or empty text. The key settings read it to learn a new key.
const std::string& KeyDownName();

}  // namespace hm::Input
