// The game played with fingers on a phone's screen. Every finger is tracked by its touch id and keeps
// the one control it landed on until it lifts:
// - in a mission, a finger on the left half (off the HUD's buttons) is the movement stick, centred where
//   it landed; one on the right half drags the view through the same look input as the mouse (so the
//   look sensitivity and smoothness settings apply); the FIRE button is fire held for as long as the
//   finger stays down (automatic guns keep shooting);
// - every other button or toggle, in a mission or a menu, is a tap: it acts when the finger lifts if the
//   finger is still on it; a drop-down steps to its next option; a finger on a slider drags it.
// Points are on the canvas (1280x720 units and wider or taller as the screen's shape asks); the front-end
// (or the runner) maps the screen to it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "engine/engine.h"
#include "platform/math.h"
#include "platform/object.h"

namespace hm::touch {

// The stick's reach in canvas units: the thumb this far from the centre is full speed, and pulling
// farther drags the centre along.
inline constexpr float kStickRadius = 110.0f;
// The share of the reach around the centre that does not move the player (a resting thumb).
inline constexpr float kStickDeadZone = 0.12f;
// Look movement per canvas unit of drag, in the mouse's pointer units.
inline constexpr float kLookPerCanvasUnit = 1.0f;
// The handler of the HUD's fire button.
inline constexpr const char* kFireHandler = "MissionFireButton.Fire";

class TouchControls {
public:
    using FingerId = std::int64_t;

    // A finger landed, moved or lifted at a canvas point. A down of a finger already down lifts it
    // first without a tap; a move or lift of a finger not down is ignored (a touch that began before a
    // scene change, a lost event).
    void Down(FingerId id, Vec2 p);
    void Move(FingerId id, Vec2 p);
    void Up(FingerId id, Vec2 p);
    // Forgets a finger, or every finger, without a tap (the browser took the touch over, the page was
    // hidden).
    void Cancel(FingerId id) { fingers_.erase(id); }
    void CancelAll();

    bool IsDown(FingerId id) const { return fingers_.count(id) != 0; }

    // Writes the player's controls of this frame into `in` (movement, look, fire) while a mission's
    // player can act, and starts the next frame's look and fire presses afresh.
    void Apply(engine::FrameInput& in);

    // The movement stick while a finger holds it, for drawing.
    struct StickView {
        Vec2 centre;
        Vec2 thumb;
    };
    std::optional<StickView> Stick() const;
    // The look finger while one drags the view, for drawing: where it landed and where it is.
    struct LookView {
        Vec2 landed;
        Vec2 now;
    };
    std::optional<LookView> Look() const;
    // The stick's movement axis now: x strafe (right +), y forward (+), each -1..1.
    Vec2 StickAxis() const;

private:
    enum class Role { None, Stick, Look, Fire, Tap, Slider };
    struct Finger {
        Role role = Role::None;
        Vec2 landed;
        Vec2 last;
        GameObject::Ref widget;
    };

    bool Holding(Role role) const;

    std::map<FingerId, Finger> fingers_;
    Vec2 stickCentre_;
    Vec2 stickThumb_;
    Vec2 look_;
    bool fireDown_ = false;
};

}  // namespace hm::touch
