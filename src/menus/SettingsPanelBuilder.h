// Builds the complete settings panel with its two tabs: the game's own (quality and frame-rate drop-downs,
// sound toggle, look sensitivity and smoothness sliders, their captions, with its Setting_script) and
// "Controls and display" (ControlsSettings), every widget bound, so that the main menu and the mission
// menus show the same panel.
#pragma once

#include "platform/math.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace hm {

class Setting_script;
class SettingsTabs;
class ControlsSettings;

struct SettingsPanelParts {
    GameObject* root = nullptr;  // the group holding every widget of the panel
    Setting_script* script = nullptr;
    Dropdown* quality = nullptr;
    Dropdown* frameRate = nullptr;
    Toggle* sound = nullptr;  // nullptr when built without one
    Slider* sensitivity = nullptr;
    Slider* smoothness = nullptr;
    SettingsTabs* tabs = nullptr;
    ControlsSettings* controls = nullptr;  // the "Controls and display" tab
};

inline constexpr float kSensitivityMin = 0.5f;
inline constexpr float kSensitivityMax = 10.0f;
inline constexpr float kSmoothnessMin = 0.05f;
inline constexpr float kSmoothnessMax = 1.0f;

// Lays the panel out under `parent`, placed there at `at` (platform/layout.h); its widgets share out the
// size it has there. With `withSoundToggle` false the caller places its own sound toggle and binds it to
// the script's mute.
SettingsPanelParts BuildSettingsPanel(GameObject* parent, const RectAnchors& at, bool withSoundToggle = true);

}  // namespace hm
