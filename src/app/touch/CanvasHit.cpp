/*
 * Turns a canvas point into the widget that should take the tap, and reports where bound widgets
 * stand and whether play is running. Everything is read from the running scene on each call, so
 * answers follow layout and pause changes at once.
 */
#include "app/touch/CanvasHit.h"

#include "app/SceneQuery.h"

#include "engine/engine.h"
#include "platform/fpskit.h"
#include "platform/layout.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace hm::touch {

namespace {

bool TapHandling(const GameObject& o) {
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (dynamic_cast<Button*>(c.get()) || dynamic_cast<Toggle*>(c.get()) || dynamic_cast<Dropdown*>(c.get()) ||
            dynamic_cast<Slider*>(c.get()))
            return true;
    }
    return false;
}

// A shown image catches a tap too (a panel over the menu behind it), unless it is all but transparent.
bool CatchesTaps(const GameObject& o) {
    if (TapHandling(o)) return true;
    if (auto* img = o.GetComponent<Image>())
        if (img->enabled() && img->color.a * img->renderedAlpha() > 0.02f) return true;
    return false;
}

}  // namespace

Rect CanvasRect(const GameObject& o) { return layout::ScreenRect(o); }

GameObject* TapTargetAt(Vec2 p) {
    // The last match in the list wins, since later objects are drawn over earlier ones; stopping
    // at the first would pick what lies beneath.
    GameObject* top = nullptr;
    for (GameObject* o : engine::Engine::Instance().AllObjects()) {
        if (!o->hasRect || o->destroyed() || !o->activeInHierarchy()) continue;
        if (!CanvasRect(*o).Contains(p.x, p.y)) continue;
        if (CatchesTaps(*o)) top = o;
    }
    // An image with no control on it or its ancestors ends in null, yet it still shields what is
    // behind it.
    for (GameObject* o = top; o; o = o->parent())
        if (TapHandling(*o)) return o;
    return nullptr;
}

std::optional<Vec2> WidgetCentre(std::string_view handler) {
    for (GameObject* o : engine::Engine::Instance().AllObjects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            auto* w = dynamic_cast<Widget*>(c.get());
            if (!w || !app::BoundTo(*w, handler)) continue;
            Rect r = CanvasRect(*o);
            return Vec2{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
        }
    }
    return std::nullopt;
}

// A scene lacking the main camera, its camera control or a player counts as not live, as does a
// time scale of 0.
bool PlayerControlsLive() {
    GameObject* cam = MainCamera();
    auto* rig = cam ? cam->GetComponent<CameraControl>() : nullptr;
    FPSPlayer* p = rig ? rig->player() : nullptr;
    return p && !p->dead() && Time::timeScale() > 0.0f;
}

}  // namespace hm::touch
