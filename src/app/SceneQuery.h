// Lookups over the running scene for the runner: components by type, the player, the live enemies and
// the widgets bound to a handler. Everything walks the engine's object list in its creation order.
#pragma once

#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "platform/fpskit.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace hm::app {

template <class T>
T* FindFirstComponent(bool shownOnly) {
    for (GameObject* o : engine::Engine::Instance().AllObjects()) {
        if (o->destroyed() || (shownOnly && !o->activeInHierarchy())) continue;
        if (auto* c = o->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
std::vector<T*> FindAllComponents(bool shownOnly) {
    std::vector<T*> out;
    for (GameObject* o : engine::Engine::Instance().AllObjects()) {
        if (o->destroyed() || (shownOnly && !o->activeInHierarchy())) continue;
        for (T* c : o->GetComponents<T>()) out.push_back(c);
    }
    return out;
}

// The player controller of the running scene (the first shown one), or nullptr.
FPSPlayer* FindPlayer();
// The player's weapon inventory: through the main camera's rig, else under the player object.
PlayerWeapons* FindPlayerWeapons();
// Shown enemies whose hit points are above 0, in creation order.
std::vector<CharacterDamage*> LiveEnemies();
// The hit locations that belong to `enemy`.
std::vector<LocationDamage*> HitLocationsOf(const CharacterDamage& enemy);

// Whether a widget's listener names include `handler` exactly.
bool BoundTo(const Widget& w, std::string_view handler);
// The first shown, interactable button bound to `handler` (the one TapButtonBoundTo taps), or nullptr.
Button* TappableButtonBoundTo(std::string_view handler);
// Taps the first shown, interactable button bound to `handler`; false when there is none or the tap did
// nothing.
bool TapButtonBoundTo(std::string_view handler);
// The shown objects whose path is `path` and that hold a widget, in the engine's order (a path can
// repeat): the recorded taps, picks and drags name their widget by its path and its place in this list.
std::vector<GameObject*> ShownWidgetObjectsAt(std::string_view path);
// Whether any button of the running scene, shown or hidden, is bound to `handler`.
bool AnyButtonBoundTo(std::string_view handler);

// Whether every shown, enabled component of the running scene has started and no scene change waits.
bool SceneSettled();

}  // namespace hm::app
