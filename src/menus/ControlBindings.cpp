/*
 * Stores one key name per action in PlayerPrefs and keeps those names distinct. Bind asks Holder
 * whether a fixed key or another action has the key, and writes only when the answer is nothing.
 */
#include "menus/ControlBindings.h"

#include <algorithm>
#include <cctype>

#include "platform/prefs.h"

namespace hm::ControlBindings {

namespace {
bool SameKey(std::string_view a, std::string_view b) {
    // This form of std::equal also compares lengths, so "F1" does not match "F11".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}
}  // namespace

const Action* Find(std::string_view name) {
    for (const Action& a : kActions)
        if (name == a.name) return &a;
    return nullptr;
}

std::string StoreKey(const Action& action) { return std::string("hm.key.") + action.name; }

std::string KeyOf(const Action& action) {
    // Empty text means nothing is stored.
    std::string key = PlayerPrefs::GetString(StoreKey(action));
    return key.empty() ? action.defaultKey : key;
}

std::optional<std::string> Holder(std::string_view key, const Action* except) {
    for (const FixedKey& f : kFixedKeys) {
        // A fixed key of the action itself (an arrow key of a walking action) is no conflict.
        if (except && std::string_view(f.captionKey) == except->captionKey) continue;
        // So "Up" is refused to jump with "settings_key_forward", while forward itself gets past
        // this entry.
        if (SameKey(key, f.key)) return f.captionKey;
    }
    // Actions are told apart by address, so `except` must point into kActions; a copy would clash
    // with its own key.
    for (const Action& a : kActions)
        if (&a != except && SameKey(key, KeyOf(a))) return a.captionKey;
    return std::nullopt;
}

std::optional<std::string> Bind(const Action& action, std::string_view key) {
    if (key.empty()) return std::string();
    if (auto holder = Holder(key, &action)) return holder;
    PlayerPrefs::SetString(StoreKey(action), key);
    return std::nullopt;
}

}  // namespace hm::ControlBindings
