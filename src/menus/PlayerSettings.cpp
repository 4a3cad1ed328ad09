/*
 * Reads the player's choices from the preference store, repairs values out of range, and hands
 * them to the audio service and the camera look. InstallHooks puts LookHook in place of the kit's
 * camera hook; from then on a look update runs the earlier hook first and ApplyLook after it, so
 * the settings here have the last word.
 */
#include "menus/PlayerSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "localisation/Localisation.h"
#include "platform/fpskit.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace hm::PlayerSettings {

namespace {
float Clamped(const char* key, float fallback, float lo, float hi) {
    const float v = PlayerPrefs::GetFloat(key, fallback);
    // NaN needs its own test because std::clamp would hand it back: its comparisons with both
    // limits are false. A stored field of view of 200 becomes 110.
    return std::isnan(v) ? fallback : std::clamp(v, lo, hi);
}
}  // namespace

float Volume(const char* key) { return Clamped(key, 1.0f, 0.0f, 1.0f); }
bool InvertY() { return PlayerPrefs::GetInt(kInvertY, 0) != 0; }
float FieldOfView() { return Clamped(kFieldOfView, kDefaultFieldOfView, kMinFieldOfView, kMaxFieldOfView); }
bool MouseSmoothing() { return PlayerPrefs::GetInt(kMouseSmoothing, 1) != 0; }
bool Fullscreen() { return PlayerPrefs::GetInt(kFullscreen, 0) != 0; }

std::optional<SystemLanguage> Language() {
    const SystemLanguage l = SystemLanguageFromName(PlayerPrefs::GetString(Localisation::kChosenLanguageKey));
    // A stored name that matches no language counts as no choice.
    if (l == SystemLanguage::Unknown) return std::nullopt;
    return l;
}

void ApplyVolumes() {
    Audio::setVolume(Audio::Channel::Master, Volume(kMasterVolume));
    Audio::setVolume(Audio::Channel::Music, Volume(kMusicVolume));
    Audio::setVolume(Audio::Channel::Effects, Volume(kEffectsVolume));
}

void ApplyLook(SmoothMouseLook& look) {
    // Runs every frame: the two stored values are read again only once something stored has changed.
    struct Read {
        std::uint64_t changes;
        bool invertY;
        float fieldOfView;
    };
    // Shared by all looks, since the settings are global; empty until the first call, which forces
    // a read.
    static std::optional<Read> read;
    const std::uint64_t changes = PlayerPrefs::ChangeCount();
    if (!read || read->changes != changes) read = Read{changes, InvertY(), FieldOfView()};
    look.invertY = read->invertY;
    if (auto* camera = look.gameObject()->GetComponent<Camera>()) camera->fieldOfView = read->fieldOfView;
}

namespace {
// The game's own camera-look hook, run before the look settings.
std::function<void(SmoothMouseLook&)>& GameLookHook() {
    static std::function<void(SmoothMouseLook&)> hook;
    return hook;
}
void LookHook(SmoothMouseLook& look) {
    // Calling an empty std::function throws, so the earlier hook is tested first.
    if (GameLookHook()) GameLookHook()(look);
    ApplyLook(look);
}
}  // namespace

void InstallHooks() {
    using Fn = void (*)(SmoothMouseLook&);
    const Fn* installed = KitHooks::onCameraLook.target<Fn>();
    // Chaining twice would store LookHook as its own predecessor, and it would then call itself
    // without end.
    if (installed && *installed == &LookHook) return;  // already chained
    // Keep the old hook before the next line overwrites it.
    GameLookHook() = KitHooks::onCameraLook;
    KitHooks::onCameraLook = &LookHook;
}

}  // namespace hm::PlayerSettings
