// The settings panel: graphics quality, frame rate, sound on/off and the two camera-look sliders. It
// shows the stored choices when it starts; each change is applied at once and stored.
#pragma once

#include "platform/object.h"
#include "platform/ui.h"

namespace hm {

class Setting_script : public Component {
public:
    bool isMute = false;  // this panel's own idea of the sound state; never read from the store
    Dropdown* FrameRateDropDown = nullptr;  // options in index order: 15, 20, 30, 60
    Dropdown* QualityDropDown = nullptr;    // option index = graphics quality level
    Slider* SensitivitySliderValue = nullptr;
    Slider* SmoothnessSliderValue = nullptr;

    void Start() override;

    void SetQuality(int qualityIndex);
    // Indices 0..3 set 15, 20, 30 or 60 frames per second and store the index; any other does nothing.
    void SetFrameRate(int Index);
    void mute();
    void AdjustSliderSensitivity();
    void AdjustSliderSmoothness();

    // The target frame rate of a frame-rate index, or 0 when the index is not one of the four.
    static int FrameRateForIndex(int index);
};

}  // namespace hm
