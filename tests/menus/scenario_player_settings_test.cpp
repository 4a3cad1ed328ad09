// The settings' "Controls and display" tab through the game binary: each choice reaches what it
// drives, is kept under its own key across a restart of the program, and goes with a wipe of the store;
// the language choice switches every shown label at once; a key already in use is refused.
#include <map>
#include <set>
#include <string>

#include "scenario_helpers.h"

namespace hm::menutest {
namespace {

using test::In;
using test::RunOptions;
using test::RunScript;
using test::TempDir;

// From a fresh or kept install to the main menu's settings, on the second tab.
const std::string kOpenControls = std::string(kBootToMainMenu) +
                                  "press MainMenuManager.SettingButtonPressed\nframes 2\n"
                                  "press SettingsTabs.ShowControls\nframes 2\n";
const std::string kPanel = "SettingPanal/SettingsPanel/ControlsPanel/";

double Number(const json& v) { return v.is_number() ? v.get<double>() : -1.0; }

std::set<std::string> OwnKeys(const json& dump) {
    std::set<std::string> keys;
    for (const auto& [k, v] : dump.at("prefs").items())
        if (k.rfind("hm.", 0) == 0) keys.insert(k);
    return keys;
}

TEST(PlayerSettingsScenario, EachVolumeReachesTheAudioServiceAndSurvivesARestart) {
    struct Case {
        const char* name;     // the slider's name and its handler's
        const char* key;      // its preference key
        const char* channel;  // the dump's audioVolume entry
    };
    for (const Case& c : {Case{"MasterVolume", "hm.volume.master", "master"},
                          Case{"MusicVolume", "hm.volume.music", "music"},
                          Case{"EffectsVolume", "hm.volume.effects", "effects"}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto set = RunScript(kOpenControls + "dump\nset-value ControlsSettings.Set" + c.name + " 0.25\ndump\n", In(dir));
        ExpectOk(set);
        ASSERT_EQ(set.dumps.size(), 2u);
        EXPECT_TRUE(Shown(set.dumps[0], kPanel + c.name + "Slider"));
        EXPECT_DOUBLE_EQ(Number(set.dumps[0]["audioVolume"][c.channel]), 1.0);
        for (const char* ch : {"master", "music", "effects"})
            EXPECT_DOUBLE_EQ(Number(set.Last()["audioVolume"][ch]), std::string(ch) == c.channel ? 0.25 : 1.0) << ch;
        EXPECT_DOUBLE_EQ(Number(Pref(set.Last(), c.key)), 0.25);

        // The next start hears it before the panel is opened, and the panel shows it.
        auto again = RunScript(std::string(kBootToMainMenu) + "dump\npress MainMenuManager.SettingButtonPressed\n"
                                                               "press SettingsTabs.ShowControls\nframes 2\ndump\n",
                               In(dir));
        ExpectOk(again);
        EXPECT_DOUBLE_EQ(Number(again.dumps[0]["audioVolume"][c.channel]), 0.25);
        EXPECT_DOUBLE_EQ(Number(Obj(again.Last(), kPanel + c.name + "Slider")["value"]), 0.25);
    }
}

TEST(PlayerSettingsScenario, TheOtherChoicesAreKeptAndShownAfterARestart) {
    TempDir dir;
    auto set = RunScript(kOpenControls +
                             "set-value ControlsSettings.SetInvertY 1\nset-value ControlsSettings.SetFieldOfView 95\n"
                             "set-value ControlsSettings.SetMouseSmoothing 0\nset-value ControlsSettings.SetFullscreen 1\n"
                             "frames 1\ndump\n",
                         In(dir));
    ExpectOk(set);
    EXPECT_EQ(Pref(set.Last(), "hm.look.invertY"), 1);
    EXPECT_DOUBLE_EQ(Number(Pref(set.Last(), "hm.view.fieldOfView")), 95.0);
    EXPECT_EQ(Pref(set.Last(), "hm.look.mouseSmoothing"), 0);
    EXPECT_EQ(Pref(set.Last(), "hm.window.fullscreen"), 1);

    auto again = RunScript(kOpenControls + "dump\n", In(dir));
    ExpectOk(again);
    EXPECT_EQ(Number(Obj(again.Last(), kPanel + "InvertYToggle")["value"]), 1.0);
    EXPECT_EQ(Number(Obj(again.Last(), kPanel + "FieldOfViewSlider")["value"]), 95.0);
    EXPECT_EQ(Number(Obj(again.Last(), kPanel + "MouseSmoothingToggle")["value"]), 0.0);
    EXPECT_EQ(Number(Obj(again.Last(), kPanel + "FullscreenToggle")["value"]), 1.0);
    // The game's own tab keeps its widgets, texts and handlers where they were.
    EXPECT_FALSE(Shown(again.Last(), "SettingPanal/SettingsPanel/QualityDropDown"));
    auto game = RunScript(kOpenControls + "press SettingsTabs.ShowGame\nframes 1\ndump\n", In(dir));
    ExpectOk(game);
    EXPECT_TRUE(Shown(game.Last(), "SettingPanal/SettingsPanel/QualityDropDown"));
    EXPECT_EQ(TextOf(game.Last(), "SettingPanal/SettingsPanel/QualityCaption"), "Graphics quality");
    EXPECT_FALSE(Shown(game.Last(), kPanel + "InvertYToggle"));
}

TEST(PlayerSettingsScenario, AWipeRemovesEveryNewSetting) {
    TempDir dir;
    auto r = RunScript(kOpenControls +
                           "set-value ControlsSettings.SetMasterVolume 0.5\nset-value ControlsSettings.SetMusicVolume 0.4\n"
                           "set-value ControlsSettings.SetEffectsVolume 0.3\nset-value ControlsSettings.SetInvertY 1\n"
                           "set-value ControlsSettings.SetFieldOfView 60\nset-value ControlsSettings.SetMouseSmoothing 0\n"
                           "set-value ControlsSettings.SetFullscreen 1\nset-value ControlsSettings.SetLanguage 2\n"
                           "press \"ControlsSettings.Rebind(jump)\"\nframes 1\nkey J\nframes 1\ndump\n"
                           "pref-delete-all\nframes 2\ndump\n",
                       In(dir));
    ExpectOk(r);
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(OwnKeys(r.dumps[0]),
              (std::set<std::string>{"hm.key.jump", "hm.language", "hm.look.invertY", "hm.look.mouseSmoothing",
                                     "hm.view.fieldOfView", "hm.volume.effects", "hm.volume.master",
                                     "hm.volume.music", "hm.window.fullscreen"}));
    EXPECT_TRUE(OwnKeys(r.dumps[1]).empty()) << r.dumps[1]["prefs"].dump();
    for (const char* ch : {"master", "music", "effects"}) EXPECT_DOUBLE_EQ(Number(r.dumps[1]["audioVolume"][ch]), 1.0);

    // The next start: every choice is back to its default, the labels in the device's language.
    auto next = RunScript(kOpenControls + "dump\n", In(dir));
    ExpectOk(next);
    const json& d = next.Last();
    EXPECT_DOUBLE_EQ(Number(Obj(d, kPanel + "MasterVolumeSlider")["value"]), 1.0);
    EXPECT_EQ(Number(Obj(d, kPanel + "InvertYToggle")["value"]), 0.0);
    EXPECT_EQ(Number(Obj(d, kPanel + "FieldOfViewSlider")["value"]), 70.0);
    EXPECT_EQ(Number(Obj(d, kPanel + "MouseSmoothingToggle")["value"]), 1.0);
    EXPECT_EQ(Number(Obj(d, kPanel + "FullscreenToggle")["value"]), 0.0);
    EXPECT_EQ(TextOf(d, kPanel + "LanguageDropDown/Label"), "Device language");
    EXPECT_EQ(TextOf(d, kPanel + "Keys/jumpKey/Text"), "Space");
    EXPECT_EQ(TextOf(d, "SettingPanal/Heading"), "Settings");
}

// Every shown text of a dump, by object path.
std::map<std::string, std::string> ShownTexts(const json& dump) {
    std::map<std::string, std::string> texts;
    for (const json& o : dump.at("objects"))
        if (o.value("shown", false) && o.contains("text") && o.at("text").is_string())
            texts[o.at("path").get<std::string>()] = o.at("text").get<std::string>();
    return texts;
}

int LoadLines(const test::RunResult& r) {
    int n = 0;
    for (const json& l : r.Logs())
        if (l.value("text", std::string()).rfind("LoadLanguage: ", 0) == 0) ++n;
    return n;
}

TEST(PlayerSettingsScenario, ChoosingALanguageSwitchesEveryShownLabelAtOnceAndIsKept) {
    // Where the labels are looked at: the main menu's settings, and a mission's settings over its pause.
    struct Case {
        std::string open;  // up to the settings' second tab
        int option;        // the language list's option
        const char* language;
    };
    const std::string mission = "scene \"Mission 3\"\nseconds 0.5\nclick LevelManager.PauseButtonClicked\n"
                                "press LevelManager.SettingButtonPressed\nframes 10\n"
                                "press SettingsTabs.ShowControls\nframes 2\n";
    for (const Case& c : {Case{kOpenControls, 3, "German"}, Case{kOpenControls, 2, "Russian"},
                          Case{mission, 6, "Portuguese"}, Case{mission, 4, "French"}}) {
        SCOPED_TRACE(c.language);
        const std::string choose = "set-value ControlsSettings.SetLanguage " + std::to_string(c.option) + "\ndump\n";
        TempDir dir, nativeDir;
        auto chosen = RunScript(c.open + choose, In(dir));
        RunOptions device = In(nativeDir);
        device.language = c.language;
        auto native = RunScript(c.open + choose, device);
        ExpectOk(chosen);
        ExpectOk(native);
        // The same screen as on a device in that language, label for label, with no key left untranslated.
        EXPECT_EQ(ShownTexts(chosen.Last()), ShownTexts(native.Last()));
        EXPECT_TRUE(CaretLabels(chosen.Last()).empty());
        // The device's language was read once, at the first lookup.
        EXPECT_EQ(LoadLines(chosen), 1);
        EXPECT_TRUE(chosen.Logged("LoadLanguage: English"));
        EXPECT_EQ(Pref(chosen.Last(), "hm.language"), c.language);

        // The next start shows the chosen language from the first frame; the device is still asked.
        auto again = RunScript(std::string(kBootToMainMenu) + "dump\n", In(dir));
        ExpectOk(again);
        auto nativeBoot = RunScript(std::string(kBootToMainMenu) + "dump\n", device);
        EXPECT_EQ(ShownTexts(again.Last()), ShownTexts(nativeBoot.Last()));
        EXPECT_TRUE(again.Logged("LoadLanguage: English"));
    }
}

TEST(PlayerSettingsScenario, TheDevicesLanguageCanBeChosenAgain) {
    TempDir dir;
    auto r = RunScript(kOpenControls + "set-value ControlsSettings.SetLanguage 3\ndump\n"
                                       "set-value ControlsSettings.SetLanguage 0\ndump\n",
                       In(dir));
    ExpectOk(r);
    EXPECT_EQ(TextOf(r.dumps[0], "SettingPanal/Heading"), "Einstellungen");
    EXPECT_EQ(TextOf(r.dumps[1], "SettingPanal/Heading"), "Settings");
    EXPECT_EQ(TextOf(r.dumps[1], kPanel + "LanguageDropDown/Label"), "Device language");
    EXPECT_EQ(Pref(r.dumps[1], "hm.language"), "");
    auto again = RunScript(std::string(kBootToMainMenu) + "dump\n", In(dir));
    EXPECT_EQ(TextOf(again.Last(), "mainMenu/SettingsButton/Text"), "Settings");
}

TEST(PlayerSettingsScenario, AStoredLanguageThatIsNoLanguageIsReportedAndTheDevicesIsShown) {
    auto r = RunScript("pref string hm.language Klingon\n" + std::string(kBootToMainMenu) + "dump\n");
    ExpectOk(r);
    EXPECT_TRUE(r.Logged("Localisation: the chosen language \"Klingon\" is no language; the device's language is shown"));
    EXPECT_EQ(TextOf(r.Last(), "mainMenu/SettingsButton/Text"), "Settings");
}

TEST(PlayerSettingsScenario, AKeyInUseIsRefusedWithAMessageAndAFreeOneIsKept) {
    TempDir dir;
    struct Step {
        std::string script;   // what the player does
        const char* message;  // what the panel then says
        const char* jump;     // the jump key's button
        const char* stored;   // hm.key.jump, or "" for none
    };
    const Step steps[] = {
        {"press \"ControlsSettings.Rebind(jump)\"\nframes 1\n", "Press the new key for Jump (Escape keeps the old one)",
         "Press a key", ""},
        {"key G\nframes 1\n", "G is already used for Grenade: press another key", "Press a key", ""},
        {"key e\nframes 1\n", "e is already used for Next gun: press another key", "Press a key", ""},
        {"key F11\nframes 1\n", "F11 is already used for Full screen: press another key", "Press a key", ""},
        {"key Up\nframes 1\n", "Up is already used for Walk forward: press another key", "Press a key", ""},
        {"key J\nframes 1\n", "", "J", "J"},
        // A walking action may take its own arrow key.
        {"press \"ControlsSettings.Rebind(forward)\"\nframes 1\nkey Up\nframes 1\n", "", "J", "J"},
        {"press \"ControlsSettings.Rebind(grenade)\"\nframes 1\nkey J\nframes 1\n",
         "J is already used for Jump: press another key", "J", "J"},
        // Escape leaves the key as it was.
        {"key Escape\nframes 1\n", "", "J", "J"},
    };
    std::string script = kOpenControls;
    for (const Step& s : steps) script += s.script + "dump\n";
    auto r = RunScript(script, In(dir));
    ExpectOk(r);
    ASSERT_EQ(r.dumps.size(), std::size(steps));
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].script);
        const json& d = r.dumps[i];
        EXPECT_EQ(TextOf(d, kPanel + "KeyMessage"), steps[i].message);
        EXPECT_EQ(TextOf(d, kPanel + "Keys/jumpKey/Text"), steps[i].jump);
        const json stored = Pref(d, "hm.key.jump");
        EXPECT_EQ(stored.is_null() ? "" : stored.get<std::string>(), steps[i].stored);
    }
    EXPECT_EQ(Pref(r.Last(), "hm.key.forward"), "Up");
    EXPECT_EQ(TextOf(r.Last(), kPanel + "Keys/grenadeKey/Text"), "G");
    EXPECT_TRUE(Pref(r.Last(), "hm.key.grenade").is_null());

    auto again = RunScript(kOpenControls + "dump\n", In(dir));
    ExpectOk(again);
    EXPECT_EQ(TextOf(again.Last(), kPanel + "Keys/jumpKey/Text"), "J");
    EXPECT_EQ(TextOf(again.Last(), kPanel + "Keys/forwardKey/Text"), "Up");
    EXPECT_EQ(TextOf(again.Last(), kPanel + "Keys/backKey/Text"), "S");
}

}  // namespace
}  // namespace hm::menutest
