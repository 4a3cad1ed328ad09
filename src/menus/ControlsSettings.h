// The settings' "Controls and display" tab: master, music and effects volume, invert Y, field of view,
// mouse smoothing, full screen, the language and the keys of the desktop's controls. It shows the stored
// choices when it starts; each change is stored at once (PlayerSettings.h) and applied where it can be
// here (the volumes, the language); the camera look and the window pick up the rest on their next frame.
//
// A key is changed by tapping its button and then pressing the new key; Escape (the back key) leaves it
// as it was. A key that is already in use is refused with a message naming what uses it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "menus/ControlBindings.h"
#include "platform/device.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace hm {

class ControlsSettings : public Component {
public:
    Slider* masterVolume = nullptr;
    Slider* musicVolume = nullptr;
    Slider* effectsVolume = nullptr;
    Toggle* invertY = nullptr;
    Slider* fieldOfView = nullptr;
    Toggle* mouseSmoothing = nullptr;
    Toggle* fullscreen = nullptr;
    Dropdown* language = nullptr;  // option 0: the device's language, then kLanguages in order
    struct KeyRow {
        const ControlBindings::Action* action = nullptr;
        Text* key = nullptr;  // the caption of the key's button
    };
    std::vector<KeyRow> keys;
    Text* message = nullptr;  // what the key settings have to say (a refused key)

    // The languages offered, in the list's order after the device's.
    static const std::vector<SystemLanguage>& Languages();

    void Start() override;
    void Update() override;

    void SetMasterVolume();
    void SetMusicVolume();
    void SetEffectsVolume();
    void SetInvertY();
    void SetFieldOfView();
    void SetMouseSmoothing();
    void SetFullscreen();
    void SetLanguage(int index);
    // Waits for the new key of the action named `action`.
    void Rebind(const std::string& action);

    const ControlBindings::Action* listening() const { return listening_; }

private:
    void StopListening();
    void ShowKeys();

    const ControlBindings::Action* listening_ = nullptr;
    std::int64_t lastFrame_ = -2;
};

}  // namespace hm
