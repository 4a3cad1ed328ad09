/*
 * Answers questions about the running game for scripts and other callers: who the player is, which
 * enemies live, which widgets are bound to a handler. Lookups search the engine's current objects
 * and keep nothing between calls, so a returned pointer should be used before frames run that may
 * destroy its object. Nothing found gives null, false or an empty list.
 */
#include "app/SceneQuery.h"

#include <algorithm>

namespace hm::app {

FPSPlayer* FindPlayer() { return FindFirstComponent<FPSPlayer>(true); }

// Tries the main camera's rig first, then the player's own children, and searches the whole scene
// last.
PlayerWeapons* FindPlayerWeapons() {
    if (GameObject* cam = MainCamera()) {
        if (auto* rig = cam->GetComponent<CameraControl>()) {
            if (PlayerWeapons* w = rig->weapons()) return w;
        }
    }
    if (FPSPlayer* p = FindPlayer()) {
        if (auto* w = p->gameObject()->GetComponentInChildren<PlayerWeapons>()) return w;
    }
    return FindFirstComponent<PlayerWeapons>(true);
}

std::vector<CharacterDamage*> LiveEnemies() {
    std::vector<CharacterDamage*> out;
    for (CharacterDamage* c : FindAllComponents<CharacterDamage>(true)) {
        if (!c->dead() && c->enabled()) out.push_back(c);
    }
    return out;
}

std::vector<LocationDamage*> HitLocationsOf(const CharacterDamage& enemy) {
    std::vector<LocationDamage*> out;
    std::vector<GameObject*> stack{enemy.gameObject()};
    // The enemy's own subtree first (depth first, in creation order).
    std::vector<GameObject*> order;
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        const auto& ch = o->children();
        // Pushed in reverse because the stack hands out the last one first: with children A and B,
        // A and its whole subtree come before B.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    for (GameObject* o : order) {
        for (LocationDamage* l : o->GetComponents<LocationDamage>()) {
            // Being below the enemy is not enough; the part must also pass its damage to this very
            // enemy.
            if (l->characterDamage == &enemy) out.push_back(l);
        }
    }
    return out;
}

// The name has to match one of the widget's handlers exactly.
bool BoundTo(const Widget& w, std::string_view handler) {
    auto names = w.HandlerNames();
    return std::find(names.begin(), names.end(), handler) != names.end();
}

Button* TappableButtonBoundTo(std::string_view handler) {
    for (GameObject* o : engine::Engine::Instance().AllObjects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        if (auto* b = o->GetComponent<Button>(); b && b->interactable && BoundTo(*b, handler)) return b;
    }
    return nullptr;
}

bool TapButtonBoundTo(std::string_view handler) {
    Button* b = TappableButtonBoundTo(handler);
    return b && b->Tap();
}

std::vector<GameObject*> ShownWidgetObjectsAt(std::string_view path) {
    std::vector<GameObject*> out;
    for (GameObject* o : engine::Engine::Instance().AllObjects()) {
        if (o->destroyed() || !o->activeInHierarchy() || !o->GetComponent<Widget>() || o->Path() != path) continue;
        out.push_back(o);
    }
    return out;
}

bool AnyButtonBoundTo(std::string_view handler) {
    for (Button* b : FindAllComponents<Button>(false))
        if (BoundTo(*b, handler)) return true;
    return false;
}

bool SceneSettled() {
    auto& engine = engine::Engine::Instance();
    if (engine.SceneChangePending()) return false;
    for (GameObject* o : engine.AllObjects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            // Disabled components are not waited for, as they could hold up the answer for good.
            if (c->enabled() && !c->started()) return false;
        }
    }
    return true;
}

}  // namespace hm::app
