// Which widget a finger is on: the canvas rects of the running scene, hit-tested the way a player's tap
// lands on the canvas (the rects the layout gives at the current screen size).
#pragma once

#include <optional>
#include <string_view>

#include "platform/math.h"
#include "platform/object.h"

namespace hm::touch {

// The canvas rect an object's widgets are drawn at: its authored rect shifted by its world position
// (x to the right, y upwards).
Rect CanvasRect(const GameObject& o);

// The widget object under a canvas point that would take a tap (the topmost shown raycast target,
// bubbled up to its nearest ancestor with a button, toggle, drop-down or slider), or nullptr.
GameObject* TapTargetAt(Vec2 canvasPoint);

// The centre of the first shown widget bound to `handler` (in creation order), or nothing.
std::optional<Vec2> WidgetCentre(std::string_view handler);

// The player's controls are live: a mission's player is alive and game time runs (no pause menu, no
// won or lost menu).
bool PlayerControlsLive();

}  // namespace hm::touch
