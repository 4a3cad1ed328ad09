// The keyboard's side of the game's controls in the window: each action's key (ControlBindings: the
// player's choice from the store, else the game's original key) as an SDL key, and the keys that stay
// fixed: the arrow keys walk and Tab opens the weapons panel beside the bound keys.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <array>
#include <set>
#include <string>
#include <string_view>

#include "menus/ControlBindings.h"

namespace hm::desktop {

class KeyBindings {
public:
    // Reads the bound keys from the store (each frame: a change on the settings panel counts at once).
    // A stored name that is no key is reported once and the action keeps its original key.
    void Load();
    // The game's original key of the control `key` drives now: a bound key gives its action's original
    // key, an original key whose action has moved to another key gives SDLK_UNKNOWN, any other key
    // (Escape, Tab, the arrows, keys of no control) is itself.
    SDL_Keycode AsOriginal(SDL_Keycode key) const;
    // Whether a key of the action is held (walking), from SDL's keyboard state.
    bool Held(std::string_view action, const Uint8* keyboard) const;
    SDL_Keycode KeyOf(std::string_view action) const;
    // Whether a shown key setting waits for its new key: then a key goes to it alone (H there is the
    // new key, not a health pack).
    static bool SettingsWaitForKey();

private:
    std::array<SDL_Keycode, ControlBindings::kActions.size()> keys_{};      // as bound
    std::array<SDL_Keycode, ControlBindings::kActions.size()> original_{};  // the game's own
    std::set<std::string> reported_;
};

}  // namespace hm::desktop
