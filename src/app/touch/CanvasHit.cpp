#include "app/touch/CanvasHit.h"

#include "engine/engine.h"
#include "platform/fpskit.h"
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

Rect CanvasRect(const GameObject& o) {
    Vec3 p = o.position();
    return Rect{o.rect.x + p.x, o.rect.y - p.y, o.rect.w, o.rect.h};
}

GameObject* TapTargetAt(Vec2 p) {
    GameObject* top = nullptr;
    for (GameObject* o : engine::Engine::Instance().AllObjects()) {
        if (!o->hasRect || o->destroyed() || !o->activeInHierarchy()) continue;
        if (!CanvasRect(*o).Contains(p.x, p.y)) continue;
        if (CatchesTaps(*o)) top = o;
    }
    for (GameObject* o = top; o; o = o->parent())
        if (TapHandling(*o)) return o;
    return nullptr;
}

bool PlayerControlsLive() {
    GameObject* cam = MainCamera();
    auto* rig = cam ? cam->GetComponent<CameraControl>() : nullptr;
    FPSPlayer* p = rig ? rig->player() : nullptr;
    return p && !p->dead() && Time::timeScale() > 0.0f;
}

}  // namespace hm::touch
