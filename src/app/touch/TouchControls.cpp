/*
 * Turns finger events into the frame's movement, look and fire input, and works the interface's
 * controls. A finger gets its role on landing and keeps it until it lifts, wherever it slides.
 * Look travel and the fire press build up between frames until Apply hands them over and clears
 * them, so Apply belongs after the frame's finger events.
 */
#include "app/touch/TouchControls.h"

#include <algorithm>
#include <cmath>

#include "app/SceneQuery.h"
#include "app/touch/CanvasHit.h"
#include "platform/layout.h"
#include "platform/ui.h"

namespace hm::touch {

namespace {

// Checked at each use, so a control switched off or hidden under a resting finger stops
// responding.
template <class T>
T* ShownEnabled(GameObject& o) {
    T* c = o.GetComponent<T>();
    return c && c->enabled() && c->interactable && o.activeInHierarchy() ? c : nullptr;
}

bool IsFireButton(GameObject& o) {
    auto* b = o.GetComponent<Button>();
    return b && app::BoundTo(*b, kFireHandler);
}

// The slider's value under the finger: its track is its rect less an inset at either end.
void DragSlider(GameObject& o, Vec2 p) {
    auto* s = ShownEnabled<Slider>(o);
    if (!s) return;
    Rect r = CanvasRect(o);
    // For a 300 x 40 rect the inset is min(20, 30) = 20 and the track 260 wide; a finger 85 from
    // the left edge gives t = 65 / 260 = 0.25. The divisor's floor of 1 covers a rect with no
    // width.
    float inset = std::min(r.h * 0.5f, r.w * 0.1f);
    float t = std::clamp((p.x - (r.x + inset)) / std::max(1.0f, r.w - 2.0f * inset), 0.0f, 1.0f);
    float v = s->minValue + t * (s->maxValue - s->minValue);
    if (s->wholeNumbers) v = std::round(v);
    s->setValue(v);
}

}  // namespace

bool TouchControls::Holding(Role role) const {
    return std::any_of(fingers_.begin(), fingers_.end(), [role](const auto& f) { return f.second.role == role; });
}

void TouchControls::Down(FingerId id, Vec2 p) {
    // An id landing again without an Up must lose its old role first, or Holding would count it
    // and refuse this finger the same control.
    fingers_.erase(id);
    Finger f;
    f.landed = f.last = p;
    const bool live = PlayerControlsLive();
    if (GameObject* hit = TapTargetAt(p)) {
        f.widget = hit;
        // When play is not live, the fire button falls through to the ordinary tap roles.
        if (live && IsFireButton(*hit)) {
            f.role = Role::Fire;
            // Latched, so a press and release between two frames still reaches Apply after the
            // finger has gone.
            fireDown_ = true;
        } else if (ShownEnabled<Slider>(*hit)) {
            f.role = Role::Slider;
            DragSlider(*hit, p);
        } else {
            f.role = Role::Tap;
        }
    } else if (live) {
        const Role wanted = p.x < layout::CanvasSize().x * 0.5f ? Role::Stick : Role::Look;
        if (!Holding(wanted)) f.role = wanted;  // one finger per control: a second thumb there does nothing
        if (f.role == Role::Stick) stickCentre_ = stickThumb_ = p;
    }
    fingers_[id] = f;
}

void TouchControls::Move(FingerId id, Vec2 p) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    Finger& f = it->second;
    switch (f.role) {
        case Role::Stick: {
            stickThumb_ = p;
            Vec2 off{p.x - stickCentre_.x, p.y - stickCentre_.y};
            float len = std::sqrt(off.x * off.x + off.y * off.y);
            if (len > kStickRadius) {  // the centre follows the thumb, so turning back answers at once
                // If the radius were 100 and the thumb 150 away, pull would be 50 / 150 = 1/3: the
                // centre moves 50 and the thumb ends on the rim.
                float pull = (len - kStickRadius) / len;
                stickCentre_.x += off.x * pull;
                stickCentre_.y += off.y * pull;
            }
            break;
        }
        case Role::Look:
            look_.x += (p.x - f.last.x) * kLookPerCanvasUnit;
            look_.y -= (p.y - f.last.y) * kLookPerCanvasUnit;  // the canvas runs downwards, look upwards
            break;
        case Role::Slider:
            if (GameObject* o = f.widget.get()) DragSlider(*o, p);
            break;
        default:
            break;
    }
    f.last = p;
}

void TouchControls::Up(FingerId id, Vec2 p) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    // Copied because the erase destroys the map's entry.
    Finger f = it->second;
    fingers_.erase(it);
    if (f.role != Role::Tap) return;
    GameObject* was = f.widget.get();
    if (!was || TapTargetAt(p) != was) return;  // slid off the button: no tap
    if (auto* b = ShownEnabled<Button>(*was)) {
        b->Tap();
    } else if (auto* t = ShownEnabled<Toggle>(*was)) {
        t->Tap();
    } else if (auto* d = ShownEnabled<Dropdown>(*was); d && !d->options.empty()) {
        // Each tap steps to the next option and wraps: with three options, 2 becomes 3 % 3 = 0.
        // The empty check above prevents a remainder by zero.
        d->setValue((d->value() + 1) % static_cast<int>(d->options.size()));
    }
}

void TouchControls::CancelAll() {
    // Fingers are dropped without their Up, so no pending tap fires.
    fingers_.clear();
    look_ = {};
    fireDown_ = false;
}

Vec2 TouchControls::StickAxis() const {
    if (!Holding(Role::Stick)) return {};
    Vec2 off{(stickThumb_.x - stickCentre_.x) / kStickRadius, (stickThumb_.y - stickCentre_.y) / kStickRadius};
    float len = std::sqrt(off.x * off.x + off.y * off.y);
    if (len < kStickDeadZone) return {};
    // Move already keeps the thumb within the radius, so this mainly trims rounding.
    if (len > 1.0f) off = {off.x / len, off.y / len};
    return {off.x, -off.y};  // thumb up the screen is forward
}

std::optional<TouchControls::StickView> TouchControls::Stick() const {
    if (!Holding(Role::Stick)) return std::nullopt;
    return StickView{stickCentre_, stickThumb_};
}

std::optional<TouchControls::LookView> TouchControls::Look() const {
    for (const auto& [id, f] : fingers_)
        if (f.role == Role::Look) return LookView{f.landed, f.last};
    return std::nullopt;
}

void TouchControls::Apply(engine::FrameInput& in) {
    if (PlayerControlsLive()) {
        in.move = StickAxis();
        in.look = look_;
        in.fireHeld = Holding(Role::Fire);
        in.fireDown = fireDown_;
    }
    // Cleared even when play is not live, so a drag or press made before a pause does not turn the
    // view or fire on resuming.
    look_ = {};
    fireDown_ = false;
}

}  // namespace hm::touch
