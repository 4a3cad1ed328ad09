// The settings panel as the builder makes it: what it shows when it opens, and what each widget applies
// and stores.
#include <gtest/gtest.h>

#include <string>

#include "armory/EngineScene.h"
#include "menus/Setting_script.h"
#include "menus/SettingsPanelBuilder.h"
#include "platform/device.h"
#include "platform/layout.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"

namespace hm {
namespace {

using componenttest::EngineScene;

// Tests seed PlayerPrefs, Variables or Audio first and then call Build, because the panel reads
// its stored values when it is first shown. Passing false to Build leaves the screen hidden until
// Open, while the pointers in parts can already be used.
class SettingsTest : public EngineScene {
protected:
    // The panel inside a settings screen that starts hidden, as the menus author it.
    void Build(bool open = true) {
        Load([this] {
            screen = CreateObject("SettingPanal");
            // Must come before the panel is built beneath it: the screen is then hidden from the
            // start, and the panel's scripts wait for Open.
            screen->SetActive(false);
            parts = BuildSettingsPanel(screen, layout::At(layout::kTopLeft, 470, 190, 750, 420));
        });
        if (open) Open();
    }
    void Open() {
        // Activating the screen is not enough by itself; the frames that follow let the panel
        // start and load its values before a test looks at them.
        screen->SetActive(true);
        Frames(2);
    }
    GameObject* screen = nullptr;
    SettingsPanelParts parts;
};

TEST_F(SettingsTest, FreshInstallShowsTheFirstRunChoices) {
    // What the main menu's first run leaves in the store.
    PlayerPrefs::SetInt("SelectedQuality", 2);
    PlayerPrefs::SetInt("FrameRates", 2);
    Variables::SensitivityValue = 3.0f;
    Variables::SmoothnessValue = 0.3f;
    // Copies the live values to the store, so it has to run before they are zeroed below. In the
    // other order the panel would find 0 instead of 3 and 0.3.
    SavedVariables::SaveVariables();
    Variables::SensitivityValue = 0.0f;  // the panel loads the saved values itself
    Variables::SmoothnessValue = 0.0f;
    Build();
    EXPECT_EQ(parts.quality->value(), 2);
    EXPECT_EQ(parts.frameRate->value(), 2);
    EXPECT_FLOAT_EQ(parts.sensitivity->value(), 3.0f);
    EXPECT_FLOAT_EQ(parts.smoothness->value(), 0.3f);
    // The changed widgets ran their handlers, which applied the choices.
    EXPECT_EQ(Device::qualityLevel(), 2);
    // The stored number is an index and not a rate: index 2 stands for 30 frames per second.
    EXPECT_EQ(Device::targetFrameRate(), 30);
    ASSERT_NE(parts.frameRate->captionText, nullptr);
    EXPECT_EQ(parts.frameRate->captionText->text, "30");
}

TEST_F(SettingsTest, PanelStartsOnlyWhenFirstShown) {
    PlayerPrefs::SetInt("FrameRates", 3);
    Build(/*open=*/false);
    Frames(3);
    // The store already holds 3, but a panel that has never been shown has not read it, so the
    // dropdown is still at 0 after three frames.
    EXPECT_EQ(parts.frameRate->value(), 0);
    Open();
    EXPECT_EQ(parts.frameRate->value(), 3);
    EXPECT_EQ(Device::targetFrameRate(), 60);
}

TEST_F(SettingsTest, FrameRateIndicesAndTheirRates) {
    Build();
    struct Case {
        int index, fps;
    };
    // Beginning with 3 makes the later step to 0 a real change of value, whatever index the panel
    // opened on.
    for (const Case c : {Case{3, 60}, Case{0, 15}, Case{1, 20}, Case{2, 30}}) {
        parts.frameRate->setValue(c.index);
        EXPECT_EQ(Device::targetFrameRate(), c.fps) << c.index;
        EXPECT_EQ(PlayerPrefs::GetInt("FrameRates", -1), c.index);
    }
}

TEST_F(SettingsTest, FrameRateIndexOutsideTheTableDoesNothingAtAll) {
    Build();
    // Calls the script directly, past the dropdown, and first sets a known state of index 3 and 60
    // frames per second that the bad calls must leave alone.
    parts.script->SetFrameRate(3);
    // Covers one past the last index, one below the first, and 60, a valid rate passed where an
    // index belongs.
    for (int bad : {4, -1, 60}) {
        parts.script->SetFrameRate(bad);
        EXPECT_EQ(Device::targetFrameRate(), 60) << bad;
        EXPECT_EQ(PlayerPrefs::GetInt("FrameRates", -1), 3) << bad;
    }
}

TEST_F(SettingsTest, QualityIsAppliedAndStored) {
    Build();
    // Taken from the device's own list, so the test holds for any number of quality levels as long
    // as there is at least one.
    const int last = static_cast<int>(Device::qualityNames().size()) - 1;
    ASSERT_EQ(parts.quality->options, Device::qualityNames());
    parts.quality->setValue(last);
    EXPECT_EQ(Device::qualityLevel(), last);
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedQuality", -1), last);
}

TEST_F(SettingsTest, TwoMutesPauseThenLiftTheAudio) {
    Build();
    ASSERT_NE(parts.sound, nullptr);
    // The bound handler, mute, takes no on or off value and flips the state at each call.
    // Switching the toggle off therefore pauses the audio and stores 1, and switching it on again
    // stores 0.
    parts.sound->setIsOn(false);
    EXPECT_TRUE(Audio::paused());
    EXPECT_EQ(PlayerPrefs::GetInt("MuteState", -1), 1);
    parts.sound->setIsOn(true);
    EXPECT_FALSE(Audio::paused());
    EXPECT_EQ(PlayerPrefs::GetInt("MuteState", -1), 0);
}

TEST_F(SettingsTest, AFreshPanelMutesAgainWhileTheAudioIsAlreadyPaused) {
    Audio::setPaused(true);  // paused from an earlier scene
    Build();
    // The script's flag does not follow the audio's paused state. That is why the first mute below
    // keeps the audio paused and stores 1, and only the second lifts it.
    EXPECT_FALSE(parts.script->isMute);
    parts.script->mute();
    EXPECT_TRUE(Audio::paused());
    EXPECT_EQ(PlayerPrefs::GetInt("MuteState", -1), 1);
    parts.script->mute();
    EXPECT_FALSE(Audio::paused());
    EXPECT_EQ(PlayerPrefs::GetInt("MuteState", -1), 0);
}

TEST_F(SettingsTest, SlidersSaveEveryVariableAtOnce) {
    Build();
    Variables::playerMoney = 4321;  // any other field goes to the store with them
    // Nothing here calls SaveVariables directly, so the 4321 set above reaches the store through
    // this slider's handler.
    parts.sensitivity->setValue(5.5f);
    EXPECT_FLOAT_EQ(Variables::SensitivityValue, 5.5f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SensitivityValue"), 5.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("playerMoney"), 4321);
    parts.smoothness->setValue(0.8f);
    EXPECT_FLOAT_EQ(Variables::SmoothnessValue, 0.8f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SmoothnessValue"), 0.8f);
}

TEST_F(SettingsTest, StoredLookValuesOutsideTheSlidersAreClamped) {
    // One value lies above its slider's range and the other below, so both ends are covered.
    Variables::SensitivityValue = 50.0f;
    Variables::SmoothnessValue = 0.0f;
    SavedVariables::SaveVariables();
    Build();
    EXPECT_FLOAT_EQ(parts.sensitivity->value(), kSensitivityMax);
    // The clamped number also replaces the 50 in the live variable, so the game and the slider
    // agree.
    EXPECT_FLOAT_EQ(Variables::SensitivityValue, kSensitivityMax);
    EXPECT_FLOAT_EQ(parts.smoothness->value(), kSmoothnessMin);
}

TEST_F(SettingsTest, WidgetsAreBoundUnderTheHandlerNames) {
    Build();
    using V = std::vector<std::string>;
    EXPECT_EQ(parts.quality->HandlerNames(), V{"Setting_script.SetQuality"});
    EXPECT_EQ(parts.frameRate->HandlerNames(), V{"Setting_script.SetFrameRate"});
    EXPECT_EQ(parts.sound->HandlerNames(), V{"Setting_script.mute"});
    EXPECT_EQ(parts.sensitivity->HandlerNames(), V{"Setting_script.AdjustSliderSensitivity"});
    EXPECT_EQ(parts.smoothness->HandlerNames(), V{"Setting_script.AdjustSliderSmoothness"});
    // Position matters, because the index is what gets stored: "15" at index 0 goes with 15 frames
    // per second, and "60" at index 3 with 60.
    EXPECT_EQ(parts.frameRate->options, (V{"15", "20", "30", "60"}));
}

TEST_F(SettingsTest, PanelWithoutItsOwnSoundToggle) {
    // The final false leaves out the sound toggle, so parts.sound is null and must be checked
    // before use. This test loads its own active object instead of calling Build, so screen stays
    // null and Open must not be called.
    Load([this] { parts = BuildSettingsPanel(CreateObject("Panel"), layout::At(layout::kTopLeft, 0, 0, 600, 300), false); });
    Frames(1);
    EXPECT_EQ(parts.sound, nullptr);
    EXPECT_NE(parts.smoothness, nullptr);
}

}  // namespace
}  // namespace hm
