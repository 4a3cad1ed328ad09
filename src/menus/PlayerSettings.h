// The player's own settings beside the game's panel (the settings' "Controls and display" tab), kept in
// the preference store under keys of our own, all starting "hm." so that they never meet the game's.
// A wipe of the store removes them with every other key; each then reads as its default.
//
// | key                    | type   | default | meaning                                              |
// |------------------------|--------|---------|------------------------------------------------------|
// | hm.volume.master       | float  | 1       | master volume, 0..1                                  |
// | hm.volume.music        | float  | 1       | the music's volume, 0..1                             |
// | hm.volume.effects      | float  | 1       | every other sound's volume, 0..1                     |
// | hm.look.invertY        | int    | 0       | 1: moving the mouse up looks down                    |
// | hm.view.fieldOfView    | float  | 70      | the camera's vertical field of view, 50..110 degrees |
// | hm.look.mouseSmoothing | int    | 1       | 0: a mouse turns the view unsmoothed                 |
// | hm.window.fullscreen   | int    | 0       | 1: the window fills the screen                       |
// | hm.language            | string | ""      | a language's name: shown instead of the device's     |
// | hm.key.<action>        | string | ...     | the key of a control (ControlBindings.h)             |
#pragma once

#include <optional>

#include "platform/device.h"

namespace hm {

class SmoothMouseLook;

namespace PlayerSettings {

inline constexpr const char* kMasterVolume = "hm.volume.master";
inline constexpr const char* kMusicVolume = "hm.volume.music";
inline constexpr const char* kEffectsVolume = "hm.volume.effects";
inline constexpr const char* kInvertY = "hm.look.invertY";
inline constexpr const char* kFieldOfView = "hm.view.fieldOfView";
inline constexpr const char* kMouseSmoothing = "hm.look.mouseSmoothing";
inline constexpr const char* kFullscreen = "hm.window.fullscreen";
inline constexpr const char* kLanguage = "hm.language";

inline constexpr float kDefaultFieldOfView = 70.0f;
inline constexpr float kMinFieldOfView = 50.0f;
inline constexpr float kMaxFieldOfView = 110.0f;

// The stored choices, each clamped to its range (a value that is not a number reads as the default).
float Volume(const char* key);
bool InvertY();
float FieldOfView();
bool MouseSmoothing();
bool Fullscreen();
// The language the player chose, or nothing: the device's.
std::optional<SystemLanguage> Language();

// Hands the three stored volumes to the audio service.
void ApplyVolumes();
// Turns the look the stored way and gives its camera the stored field of view.
void ApplyLook(SmoothMouseLook& look);

// Chains the look settings onto the game's camera-look hook (after the game's own sensitivity and
// smoothness), so that they take effect on the look's next frame.
void InstallHooks();

}  // namespace PlayerSettings
}  // namespace hm
