/*
 * Translates between the keys the player has bound and the game's original ones. Load fills two
 * arrays in the order of ControlBindings::kActions, and the lookups match them by index, so Load
 * has to run before the others mean anything.
 */
#include "app/desktop/KeyBindings.h"

#include "engine/engine.h"
#include "menus/ControlsSettings.h"
#include "platform/log.h"

namespace hm::desktop {

namespace {

struct FixedKey {
    SDL_Keycode key;
    const char* action;
};
constexpr FixedKey kFixed[] = {
    {SDLK_UP, "forward"}, {SDLK_DOWN, "back"}, {SDLK_LEFT, "left"}, {SDLK_RIGHT, "right"}, {SDLK_TAB, "weaponsPanel"},
};

}  // namespace

void KeyBindings::Load() {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const ControlBindings::Action& a = ControlBindings::kActions[i];
        const std::string name = ControlBindings::KeyOf(a);
        original_[i] = SDL_GetKeyFromName(a.defaultKey);
        SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
        if (key == SDLK_UNKNOWN) {
            // The set holds action and name together, so a different bad name for the same action
            // is reported again although Load runs repeatedly.
            if (reported_.insert(a.name + (":" + name)).second)
                Log::Warning("desktop: the key \"" + name.substr(0, 64) + "\" stored for " + a.name +
                             " is no key; it stays on " + a.defaultKey);
            key = original_[i];
        }
        keys_[i] = key;
    }
}

// Bound keys are searched before original ones so that swapped keys work: if Q and E have traded
// actions, E gives Q and Q gives E. With H moved to J, J gives H, and H gives SDLK_UNKNOWN unless
// another action took it.
SDL_Keycode KeyBindings::AsOriginal(SDL_Keycode key) const {
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return original_[i];
    for (SDL_Keycode k : original_)
        if (k == key) return SDLK_UNKNOWN;
    return key;
}

SDL_Keycode KeyBindings::KeyOf(std::string_view action) const {
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (action == ControlBindings::kActions[i].name) return keys_[i];
    return SDLK_UNKNOWN;
}

bool KeyBindings::SettingsWaitForKey() {
    for (GameObject* o : engine::Engine::Instance().AllObjects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        if (auto* c = o->GetComponent<ControlsSettings>(); c && c->listening()) return true;
    }
    return false;
}

bool KeyBindings::Held(std::string_view action, const Uint8* keyboard) const {
    auto down = [keyboard](SDL_Keycode k) {
        // An action without a key gives SDLK_UNKNOWN, which has no scancode and so counts as not
        // held.
        const SDL_Scancode sc = SDL_GetScancodeFromKey(k);
        return sc != SDL_SCANCODE_UNKNOWN && keyboard[sc] != 0;
    };
    if (down(KeyOf(action))) return true;
    for (const FixedKey& f : kFixed)
        if (action == f.action && down(f.key)) return true;
    return false;
}

}  // namespace hm::desktop
