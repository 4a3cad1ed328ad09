// Scenarios of the start-up, the main menu's layouts, the settings screen and the back key, driven
// through the real binary as a player would.
#include <array>
#include <string>

#include "scenario_helpers.h"

namespace hm::menutest {
namespace {

using test::RunOptions;
using test::RunScript;
using test::TempDir;

using test::In;

// Three program runs share one directory: the first finds an empty store, the second spends money,
// and the third only reads what the second left.
TEST(MenuScenario, FreshInstallBootsThroughTheSplashIntoTheFirstRun) {
    TempDir dir;
    // The dumps fall after one frame, about 1.5 s and about 2.5 s. The splash is still up at the
    // second and has given way to the main menu by the third.
    auto r = RunScript("boot\nframes 1\ndump\nseconds 1.5\ndump\nseconds 1.0\ndump\n", In(dir));
    ExpectOk(r);
    ASSERT_EQ(r.dumps.size(), 3u);
    EXPECT_EQ(r.dumps[0]["scene"], "Splash");
    EXPECT_EQ(r.dumps[1]["scene"], "Splash");
    const json& d = r.dumps[2];
    EXPECT_EQ(d["scene"], "MainMenu");
    EXPECT_EQ(d["level"], "MainMenu");
    EXPECT_EQ(d["variables"]["playerMoney"], 10000);
    EXPECT_EQ(d["variables"]["totalHealthPacks"], 3);
    EXPECT_EQ(d["variables"]["totalGernades"], 3);
    // A tolerance is used for the two look settings because a value such as 0.3 has no exact
    // binary form, and a change of precision on the way would break an exact comparison.
    EXPECT_NEAR(d["variables"]["SensitivityValue"].get<double>(), 3.0, 1e-6);
    EXPECT_NEAR(d["variables"]["SmoothnessValue"].get<double>(), 0.3, 1e-6);
    EXPECT_EQ(Pref(d, "SelectedQuality"), 2);
    EXPECT_EQ(Pref(d, "FrameRates"), 2);
    // The first run leaves this key at 0 and does not remove it. A missing key is what makes a
    // start count as the first, as the wipe scenario below shows.
    EXPECT_EQ(Pref(d, "FIRSTTIMEOPENING"), 0);
    EXPECT_EQ(d["qualityLevel"], 2);
    EXPECT_TRUE(r.Logged("First Time Opening"));
    EXPECT_TRUE(Shown(d, "firstTimetext"));
    EXPECT_EQ(TextOf(d, "MoneyText"), "10000");
    // The splash's music plays on in the main menu: one music object, kept.
    int music = 0;
    // Reading the path with a default lets an object without one pass through the loop as an empty
    // string, where a plain lookup could fail.
    for (const json& o : d["objects"])
        if (o.value("path", std::string()) == "BackgroundMusic") ++music;
    // Zero would mean that the music was lost with the splash scene, and two that the main menu
    // had added its own.
    EXPECT_EQ(music, 1);

    // The next run of the program: nothing is reset.
    auto again = RunScript(std::string(kBootToMainMenu) +
                               "press PanelSwitch.Flip\npress BuyGun1.ReduceMoney\nframes 2\ndump\n",
                           In(dir));
    ExpectOk(again);
    EXPECT_TRUE(again.Logged("NOT First Time Opening"));
    // This relies on Logged comparing whole lines: "NOT First Time Opening" contains the other
    // text, so a substring search would make this check fail.
    EXPECT_FALSE(again.Logged("First Time Opening"));
    // ReduceMoney takes 5000 from the starting 10000. The third run presses nothing and must still
    // read 5000, which shows that the amount was stored.
    EXPECT_EQ(again.Last()["variables"]["playerMoney"], 5000);
    EXPECT_FALSE(Shown(again.Last(), "firstTimetext"));
    auto third = RunScript(std::string(kBootToMainMenu) + "dump\n", In(dir));
    ExpectOk(third);
    EXPECT_EQ(third.Last()["variables"]["playerMoney"], 5000);
    EXPECT_TRUE(third.Logged("NOT First Time Opening"));
}

TEST(MenuScenario, StoreWipedWhileTheMenuRunsKeepsTheMoneyShownAndStartsFreshNextTime) {
    TempDir dir;
    // The money is first brought down to 5000, so that a kept amount can be told from the 10000 a
    // fresh start would give.
    auto r = RunScript(std::string(kBootToMainMenu) +
                           "press PanelSwitch.Flip\npress BuyGun1.ReduceMoney\nframes 1\n"
                           "pref-delete-all\nframes 2\ndump\n",
                       In(dir));
    ExpectOk(r);
    EXPECT_EQ(TextOf(r.Last(), "MoneyText"), "5000");
    EXPECT_EQ(Pref(r.Last(), "playerMoney"), 5000);  // written back by the next frame's save
    // The save after the wipe writes the money back but not this key, so the store now holds an
    // amount without the mark of an earlier run.
    EXPECT_TRUE(Pref(r.Last(), "FIRSTTIMEOPENING").is_null());
    auto next = RunScript(std::string(kBootToMainMenu) + "dump\n", In(dir));
    ExpectOk(next);
    EXPECT_TRUE(next.Logged("First Time Opening"));
    // The missing mark outweighs the rewritten amount: the next start resets the money to 10000
    // although 5000 was in the store.
    EXPECT_EQ(next.Last()["variables"]["playerMoney"], 10000);
}

// mainMenu, WeaponMainMenu, SubmainPanal, ShopPanal, SettingPanal, MapPanal, WeaponsPanal, GearsPanal,
// guns highlight, gear highlight (own flags).
const std::array<const char*, 10> kPanels{"mainMenu",    "WeaponMainMenu", "SubmainPanal",
                                          "ShopPanal",   "SettingPanal",   "MapPanal",
                                          "WeaponsPanal", "GearsPanal",    "WeaponsPanalButtonBackG",
                                          "GearsPanalButtonBackG"};

// Turns a dump into a row of ones and zeros in the order of kPanels. The expected rows below are
// written in that same order, so moving or adding a panel means rewriting them too.
std::array<int, 10> Flags(const json& d) {
    std::array<int, 10> f{};
    for (std::size_t i = 0; i < kPanels.size(); ++i) f[i] = Active(d, kPanels[i]) ? 1 : 0;
    return f;
}

TEST(MenuScenario, LayoutTableHoldsFromTheTitleState) {
    // Each layout from the title state, then back to it.
    const std::string script = std::string(kBootToMainMenu) +
                               "press PanelSwitch.Hide\n"  // dismiss the first-run notice
                               "dump\n"
                               "press MainMenuManager.PlayButtonPressed\ndump\n"
                               "press MainMenuManager.BackButtonPressed\nframes 3\ndump\nframes 6\ndump\n"
                               "press MainMenuManager.ShopButtonPressed\ndump\n"
                               "press MainMenuManager.BackButtonPressed\nframes 9\n"
                               "press MainMenuManager.SettingButtonPressed\ndump\n"
                               "press MainMenuManager.BackButtonPressed\nframes 9\n"
                               "click MainMenuManager.mapButtonPressed\ndump\n"
                               "press MainMenuManager.BackButtonPressed\nframes 9\n"
                               "click MainMenuManager.GearsPanalbuttonPressed\ndump\n"
                               "click MainMenuManager.WeaponsPanalbuttonPressed\ndump\n";
    auto r = RunScript(script);
    ExpectOk(r);
    ASSERT_EQ(r.dumps.size(), 9u);
    using F = std::array<int, 10>;
    // The ones stand for mainMenu, WeaponsPanal and the guns highlight. The parentheses around
    // F{...} keep the preprocessor from splitting the row at its commas into separate macro
    // arguments.
    EXPECT_EQ(Flags(r.dumps[0]), (F{1, 0, 0, 0, 0, 0, 1, 0, 1, 0})) << "title";
    EXPECT_EQ(Flags(r.dumps[1]), (F{1, 1, 1, 0, 0, 1, 1, 0, 1, 0})) << "P";
    // Three frames after the back press, about 0.05 s, the play layout must be untouched. Six
    // frames later the title row is back.
    EXPECT_EQ(Flags(r.dumps[2]), Flags(r.dumps[1])) << "B is not at once";
    EXPECT_EQ(Flags(r.dumps[3]), (F{1, 0, 0, 0, 0, 0, 1, 0, 1, 0})) << "B after 0.1 s";
    EXPECT_EQ(Flags(r.dumps[4]), (F{0, 0, 1, 1, 0, 0, 1, 0, 1, 0})) << "S";
    EXPECT_EQ(Flags(r.dumps[5]), (F{1, 0, 1, 0, 1, 0, 1, 0, 1, 0})) << "T";
    EXPECT_EQ(Flags(r.dumps[6]), (F{0, 0, 1, 0, 0, 1, 1, 0, 1, 0})) << "M";
    // The gear press swaps two pairs against the title row: WeaponsPanal and its highlight go to
    // 0, GearsPanal and its highlight to 1. The guns press that follows restores the title row
    // without a back press in between.
    EXPECT_EQ(Flags(r.dumps[7]), (F{1, 0, 0, 0, 0, 0, 0, 1, 0, 1})) << "R";
    EXPECT_EQ(Flags(r.dumps[8]), (F{1, 0, 0, 0, 0, 0, 1, 0, 1, 0})) << "G";
    // The armory's guns tab is seen in the armory layout, the gear tab after R in the armory.
    EXPECT_TRUE(Shown(r.dumps[4], "WeaponsPanal"));
    // The settings row also has WeaponsPanal at 1, yet it is not on screen there. Flags reports a
    // panel's own state, Shown whether the player can see it.
    EXPECT_FALSE(Shown(r.dumps[5], "WeaponsPanal"));
}

TEST(MenuScenario, ArmoryPressDuringTheBackWaitIsOverridden) {
    // The armory is pressed 2 frames into the back wait. The last dump comes 2 + 8 = 10 frames
    // after the back press, about 0.17 s, when the wait has run out.
    auto r = RunScript(std::string(kBootToMainMenu) +
                       "press MainMenuManager.SettingButtonPressed\n"
                       "press MainMenuManager.BackButtonPressed\nframes 2\n"
                       "press MainMenuManager.ShopButtonPressed\ndump\nframes 8\ndump\n");
    ExpectOk(r);
    // The armory does open at once, but it does not cancel the pending back, which then closes it
    // and returns to the title layout.
    EXPECT_TRUE(Active(r.dumps[0], "ShopPanal"));
    EXPECT_FALSE(Active(r.dumps[1], "ShopPanal"));
    EXPECT_TRUE(Active(r.dumps[1], "mainMenu"));
}

TEST(MenuScenario, SettingsApplyAndStoreEachChoice) {
    TempDir dir;
    // The final mute has no dump of its own: it only sets the state in which the program ends, for
    // the second run to find.
    auto r = RunScript(std::string(kBootToMainMenu) +
                           "press MainMenuManager.SettingButtonPressed\nframes 2\ndump\n"
                           "set-value Setting_script.SetFrameRate 3\nframes 1\ndump\n"
                           "set-value Setting_script.mute 0\nframes 1\ndump\n"
                           "set-value Setting_script.mute 1\nframes 1\ndump\n"
                           "set-value Setting_script.AdjustSliderSensitivity 5.5\ndump\n"
                           "set-value Setting_script.mute 0\nframes 1\n",
                       In(dir));
    ExpectOk(r);
    ASSERT_EQ(r.dumps.size(), 5u);
    const json& fresh = r.dumps[0];
    // Drop-downs are read by the option they show (their background image comes first in the dump).
    EXPECT_EQ(ObjWithHandler(fresh, "Setting_script.SetQuality")["text"], "Medium");  // quality level 2
    EXPECT_EQ(fresh["qualityLevel"], 2);
    EXPECT_EQ(ObjWithHandler(fresh, "Setting_script.SetFrameRate")["text"], "30");  // frame-rate option 2
    EXPECT_NEAR(ObjWithHandler(fresh, "Setting_script.AdjustSliderSensitivity")["value"].get<double>(), 3.0, 1e-5);
    EXPECT_NEAR(ObjWithHandler(fresh, "Setting_script.AdjustSliderSmoothness")["value"].get<double>(), 0.3, 1e-5);

    // Option 3 is 60 frames a second, where the fresh install's option 2 is 30. The stored
    // preference is the option's number, not the rate.
    EXPECT_EQ(r.dumps[1]["targetFrameRate"], 60);
    EXPECT_EQ(ObjWithHandler(r.dumps[1], "Setting_script.SetFrameRate")["text"], "60");
    EXPECT_EQ(Pref(r.dumps[1], "FrameRates"), 3);

    // The value passed to mute is the position of the sound switch, so 0 means sound off. The
    // stored MuteState runs the other way, with 1 for muted.
    EXPECT_EQ(r.dumps[2]["audioPaused"], true);
    EXPECT_EQ(Pref(r.dumps[2], "MuteState"), 1);
    EXPECT_EQ(r.dumps[3]["audioPaused"], false);
    EXPECT_EQ(Pref(r.dumps[3], "MuteState"), 0);

    // The slider saves at once.
    EXPECT_NEAR(Pref(r.dumps[4], "SensitivityValue").get<double>(), 5.5, 1e-5);
    // The dump follows the slider change without a frame in between, so both the stored preference
    // and the running variable must already hold 5.5.
    EXPECT_NEAR(r.dumps[4]["variables"]["SensitivityValue"].get<double>(), 5.5, 1e-5);

    // Muted when the program ended: the next start's main menu sets its sound switch off.
    auto next = RunScript(std::string(kBootToMainMenu) + "dump\n", In(dir));
    ExpectOk(next);
    EXPECT_EQ(next.Last()["audioPaused"], true);
    EXPECT_EQ(Pref(next.Last(), "MuteState"), 1);
}

TEST(MenuScenario, BackKeyFollowsTheMainMenuTable) {
    // The exit panel needs only one frame to open or close, while leaving the settings or the
    // armory goes through the back wait and gets 9 frames.
    auto r = RunScript(std::string(kBootToMainMenu) +
                       "press PanelSwitch.Hide\n"
                       "back\nframes 1\ndump\n"
                       "back\nframes 1\ndump\n"
                       "press MainMenuManager.SettingButtonPressed\nback\nframes 9\ndump\n"
                       "press MainMenuManager.ShopButtonPressed\nback\nframes 9\ndump\n"
                       "press MainMenuManager.ShopButtonPressed\nclick MainMenuManager.SettingButtonPressed\n"
                       "back\nframes 9\ndump\n");
    ExpectOk(r);
    ASSERT_EQ(r.dumps.size(), 5u);
    // On the title layout the back key opens the exit panel, and a second press closes it again.
    EXPECT_TRUE(Shown(r.dumps[0], "ExitPanel"));
    EXPECT_FALSE(Shown(r.dumps[1], "ExitPanel"));
    EXPECT_FALSE(Active(r.dumps[2], "SettingPanal"));
    EXPECT_TRUE(Active(r.dumps[2], "mainMenu"));
    EXPECT_FALSE(Active(r.dumps[3], "ShopPanal"));
    EXPECT_TRUE(Active(r.dumps[3], "mainMenu"));
    // Back in the armory only leaves the armory. The same press must not also bring up the exit
    // panel.
    EXPECT_FALSE(Shown(r.dumps[3], "ExitPanel"));
    // Here the settings were opened from the armory, and one back press must close them from there
    // too.
    EXPECT_FALSE(Active(r.dumps[4], "SettingPanal"));
}

TEST(MenuScenario, ModalDialogShowsItsTestTexts) {
    auto r = RunScript(std::string(kBootToMainMenu) + "press PanelSwitch.Hide\npress ModalByScript.DisplayModal\nframes 1\ndump\n");
    ExpectOk(r);
    // The three parts are searched for separately across the dump, since they may belong to
    // different objects.
    bool title = false, message = false, confirm = false;
    for (const json& o : r.Last()["objects"]) {
        // Hidden objects are skipped, so a matching text in a closed panel does not count as a
        // dialog on screen.
        if (!o.value("shown", false)) continue;
        const std::string path = o.value("path", std::string());
        if (o.value("text", std::string()) == "Test") title = true;
        if (o.value("text", std::string()) == "Message") message = true;
        // The button is recognised by its path, whatever text it carries.
        if (path.find("ConfirmButton") != std::string::npos) confirm = true;
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(message);
    EXPECT_TRUE(confirm);
}

}  // namespace
}  // namespace hm::menutest
