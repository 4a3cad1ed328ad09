/*
 * Links the settings widgets to the device, the audio service and the stored values. Start pushes
 * the stored values into the widgets, and the widgets' change handlers apply and save what they
 * are given.
 */
#include "menus/Setting_script.h"

#include "platform/device.h"
#include "platform/prefs.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"

namespace hm {

int Setting_script::FrameRateForIndex(int index) {
    switch (index) {
        case 0: return 15;
        case 1: return 20;
        case 2: return 30;
        case 3: return 60;
        default: return 0;
    }
}

void Setting_script::Start() {
    // Fills Variables, which the sliders below are set from.
    SavedVariables::Load();
    // Through the ordinary setters: a widget whose value changes runs its handler, which applies and
    // stores the value again.
    QualityDropDown->setValue(PlayerPrefs::GetInt("SelectedQuality", 0));
    FrameRateDropDown->setValue(PlayerPrefs::GetInt("FrameRates", 0));
    // The handler this may run copies just its own slider, so the smoothness loaded above survives
    // until its slider is set.
    SensitivitySliderValue->setValue(Variables::SensitivityValue);
    SmoothnessSliderValue->setValue(Variables::SmoothnessValue);
}

void Setting_script::SetQuality(int qualityIndex) {
    Device::setQualityLevel(qualityIndex);
    PlayerPrefs::SetInt("SelectedQuality", qualityIndex);
}

void Setting_script::SetFrameRate(int Index) {
    const int fps = FrameRateForIndex(Index);
    // Rejects unknown indices before anything is applied or stored.
    if (fps == 0) return;
    Device::setTargetFrameRate(fps);
    // Stores the index, not the rate: 2 for 30 frames per second.
    PlayerPrefs::SetInt("FrameRates", Index);
}

void Setting_script::mute() {
    // Flips a private flag without looking at the toggle, so it must run once per change of a
    // toggle that began as on.
    isMute = !isMute;
    if (isMute) {
        Audio::setPaused(true);
        PlayerPrefs::SetInt("MuteState", 1);
    } else {
        Audio::setPaused(false);
        PlayerPrefs::SetInt("MuteState", 0);
    }
}

void Setting_script::AdjustSliderSensitivity() {
    Variables::SensitivityValue = SensitivitySliderValue->value();
    SavedVariables::SaveVariables();
}

void Setting_script::AdjustSliderSmoothness() {
    Variables::SmoothnessValue = SmoothnessSliderValue->value();
    SavedVariables::SaveVariables();
}

}  // namespace hm
