// The settings panel's two tabs as the builder makes them: the game's widgets where the game's scripts
// find them, the second tab's widgets bound under their own names, and a panel that stores nothing the
// player has not chosen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "armory/EngineScene.h"
#include "menus/ControlsSettings.h"
#include "menus/SettingsPanelBuilder.h"
#include "menus/SettingsTabs.h"
#include "platform/layout.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace hm {
namespace {

using componenttest::EngineScene;

// Builds the whole panel under an active SettingPanal object before each test, so every test
// begins with the panel open on the game's own tab. Widgets are then reached in two ways: by path,
// which checks the names the scripts rely on, and through parts, which holds the builder's direct
// pointers.
class SettingsTabsTest : public EngineScene {
protected:
    void SetUp() override {
        EngineScene::SetUp();
        Load([this] { parts = BuildSettingsPanel(CreateObject("SettingPanal"), layout::At(layout::kTopLeft, 470, 190, 750, 420)); });
        Frames(2);
    }
    // Returns the names from the first widget component that has any handler bound. A missing
    // object records a failure with its path and yields an empty list, so the test carries on
    // without touching a null pointer. An object with no bound widget also yields an empty list,
    // but records nothing itself.
    static std::vector<std::string> Handlers(const std::string& path) {
        GameObject* o = FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) return {};
        for (auto& c : o->components())
            if (auto* w = dynamic_cast<Widget*>(c.get()); w && !w->HandlerNames().empty()) return w->HandlerNames();
        return {};
    }
    // Counts hidden parents too, since it asks for the active state in the hierarchy. A missing
    // object and a hidden one both give false, so only a true result proves that the path exists.
    static bool Shown(const std::string& path) {
        GameObject* o = FindByPath(path);
        return o && o->activeInHierarchy();
    }
    SettingsPanelParts parts;
};

TEST_F(SettingsTabsTest, TheGamesWidgetsKeepTheirPathsAndHandlers) {
    const std::string root = "SettingPanal/SettingsPanel/";
    EXPECT_EQ(Handlers(root + "QualityDropDown"), std::vector<std::string>{"Setting_script.SetQuality"});
    EXPECT_EQ(Handlers(root + "FrameRateDropDown"), std::vector<std::string>{"Setting_script.SetFrameRate"});
    EXPECT_EQ(Handlers(root + "SoundToggle"), std::vector<std::string>{"Setting_script.mute"});
    EXPECT_EQ(Handlers(root + "SensitivitySlider"), std::vector<std::string>{"Setting_script.AdjustSliderSensitivity"});
    EXPECT_EQ(Handlers(root + "SmoothnessSlider"), std::vector<std::string>{"Setting_script.AdjustSliderSmoothness"});
    EXPECT_EQ(FindByPath(root + "QualityCaption")->GetComponent<Text>()->text, "Graphics quality");
}

TEST_F(SettingsTabsTest, EachTabShowsItsOwnWidgetsOnly) {
    const std::string root = "SettingPanal/SettingsPanel/";
    EXPECT_TRUE(Shown(root + "QualityDropDown"));
    EXPECT_FALSE(Shown(root + "ControlsPanel"));
    parts.tabs->controlsTab->Tap();
    Frames(1);
    // These widgets are direct children of SettingsPanel, beside ControlsPanel and the tab
    // buttons. The parent has to stay active for the second tab, so each one must be hidden by
    // itself.
    for (const char* game : {"QualityCaption", "QualityDropDown", "FrameRateDropDown", "SoundToggle", "SensitivitySlider",
                             "SmoothnessCaption"})
        EXPECT_FALSE(Shown(root + game)) << game;
    EXPECT_TRUE(Shown(root + "ControlsPanel/LanguageDropDown"));
    EXPECT_TRUE(Shown(root + "GameTabButton"));
    parts.tabs->gameTab->Tap();
    Frames(1);
    EXPECT_TRUE(Shown(root + "SmoothnessSlider"));
    EXPECT_FALSE(Shown(root + "ControlsPanel"));
}

TEST_F(SettingsTabsTest, TheSecondTabsWidgetsAreBoundUnderTheirOwnNames) {
    const std::string tab = "SettingPanal/SettingsPanel/ControlsPanel/";
    // The name builds both strings: MasterVolume is looked up as MasterVolumeSlider and must be
    // bound as ControlsSettings.SetMasterVolume.
    for (const char* name : {"MasterVolume", "MusicVolume", "EffectsVolume", "FieldOfView"})
        EXPECT_EQ(Handlers(tab + name + "Slider"), std::vector<std::string>{std::string("ControlsSettings.Set") + name});
    for (const char* name : {"InvertY", "MouseSmoothing", "Fullscreen"})
        EXPECT_EQ(Handlers(tab + name + "Toggle"), std::vector<std::string>{std::string("ControlsSettings.Set") + name});
    EXPECT_EQ(Handlers(tab + "LanguageDropDown"), std::vector<std::string>{"ControlsSettings.SetLanguage"});
    // Walks the action table itself, so an action added there without a matching key widget under
    // Keys fails here.
    for (const ControlBindings::Action& a : ControlBindings::kActions)
        EXPECT_EQ(Handlers(tab + "Keys/" + a.name + "Key"),
                  std::vector<std::string>{"ControlsSettings.Rebind(" + std::string(a.name) + ")"});
}

TEST_F(SettingsTabsTest, OpeningTheSecondTabStoresNothing) {
    parts.tabs->ShowControls();
    Frames(2);
    // Without this check the test could pass merely because the tab's script had not run yet and
    // so had had no chance to store anything.
    ASSERT_TRUE(parts.controls->started());
    for (const char* key : {"hm.volume.master", "hm.volume.music", "hm.volume.effects", "hm.look.invertY",
                            "hm.view.fieldOfView", "hm.look.mouseSmoothing", "hm.window.fullscreen", "hm.language"})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    for (const ControlBindings::Action& a : ControlBindings::kActions)
        EXPECT_FALSE(PlayerPrefs::HasKey(ControlBindings::StoreKey(a))) << a.name;
    // The widgets still show their defaults, 70 and Space, although the store has no entry for
    // them. The index 4 depends on the order of the key list.
    EXPECT_FLOAT_EQ(parts.controls->fieldOfView->value(), 70.0f);
    EXPECT_EQ(parts.controls->keys[4].key->text, "Space");
}

}  // namespace
}  // namespace hm
