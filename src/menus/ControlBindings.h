// The keys of the desktop's controls, by action name, kept under "hm.key.<action>" as the front-end's
// key names ("W", "Space", "Left Shift"). An action with no key stored has its default, the game's
// original key. A few keys stay fixed whatever is bound: Escape (the back key), F11 (full screen), the
// arrow keys (walking, beside the bound keys) and Tab (the weapons panel, beside its bound key). No key
// drives two things: a key already in use is refused.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace hm::ControlBindings {

struct Action {
    const char* name;        // "jump": the store key is "hm.key.jump"
    const char* defaultKey;  // the front-end's key name
    const char* captionKey;  // the key of its caption in the language tables
};

inline constexpr std::array<Action, 11> kActions{{
    {"forward", "W", "settings_key_forward"},
    {"back", "S", "settings_key_back"},
    {"left", "A", "settings_key_left"},
    {"right", "D", "settings_key_right"},
    {"jump", "Space", "settings_key_jump"},
    {"grenade", "G", "settings_key_grenade"},
    {"health", "H", "settings_key_health"},
    {"previousGun", "Q", "settings_key_previous_gun"},
    {"nextGun", "E", "settings_key_next_gun"},
    {"weaponsPanel", "I", "settings_key_weapons_panel"},
    {"reload", "R", "settings_key_reload"},
}};

// The keys no action can take, with the caption key of what they do.
struct FixedKey {
    const char* key;
    const char* captionKey;
};
inline constexpr std::array<FixedKey, 7> kFixedKeys{{
    {"Escape", "settings_key_fixed_back"},
    {"F11", "settings_fullscreen"},
    {"Up", "settings_key_forward"},
    {"Down", "settings_key_back"},
    {"Left", "settings_key_left"},
    {"Right", "settings_key_right"},
    {"Tab", "settings_key_weapons_panel"},
}};

// The action named `name`, or nullptr.
const Action* Find(std::string_view name);
std::string StoreKey(const Action& action);
// The key bound to the action: the stored one, else its default.
std::string KeyOf(const Action& action);

// What holds `key` apart from `except` (another action, or a fixed key that is not one of `except`'s
// own), as the caption key of what it does; nothing when the key is free. Key names are compared without
// regard to case.
std::optional<std::string> Holder(std::string_view key, const Action* except);

// Binds `key` to the action unless something else holds it; returns the holder's caption key when it
// refuses. An empty key is refused as well (the holder is then empty text).
std::optional<std::string> Bind(const Action& action, std::string_view key);

}  // namespace hm::ControlBindings
