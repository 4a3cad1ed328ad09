// The whole road through the menus and two missions, in English and in Russian, and the save test
// screens reached from the developer panel.
#include <string>

#include "scenario_helpers.h"

namespace hm::menutest {
namespace {

using test::RunOptions;
using test::RunScript;
using test::TempDir;

// Builds one script with ten dump commands, and the test reads the dumps by position. They come
// from the main menu (0), after Play (1), the level map (2), its World 1 panel (3), Mission 7 (4),
// its win (5), Mission 8 (6), the pause menu (7), the level map again (8) and the main menu again
// (9). Adding or removing a dump shifts the indices after it. The unlock press has to come before
// the Mission 7 press, because a locked mission does not load.
std::string RoadScript() {
    return std::string(kBootToMainMenu) +
           "dump\n"
           "press PanelSwitch.Hide\n"
           "press MainMenuManager.PlayButtonPressed\ndump\n"
           "press MainMenuManager.LevelMenu\nseconds 1.0\nseconds 0.6\ndump\n"
           "press Cheat_UnlockLevels.UnlockAllLevels\n"
           "press LevelMenu.World1buttonPressed\nframes 9\ndump\n"
           "press \"LevelGrid.LoadLevel(Mission 7)\"\nseconds 1.0\ndump\n"
           "kill 12\nseconds 2.0\ndump\n"
           "press LevelManager.ContinueButtonPressed\nseconds 1.5\ndump\n"
           "press LevelManager.PauseButtonClicked\nframes 1\ndump\n"
           "press LevelManager.menuButtonPressed\nseconds 1.5\ndump\n"
           "press LevelMenu.BackButtonPressed1\nframes 12\ndump\n";
}

class RoadScenario : public ::testing::TestWithParam<const char*> {};

TEST_P(RoadScenario, MenusMissionsAndARestartKeepEverythingAndShowNoKeys) {
    // Both runs below use this folder through opt, so the second run finds what the first one
    // stored. Each language gets its own folder, because the object lives inside the test body.
    TempDir dir;
    RunOptions opt;
    opt.dataDir = dir.path();
    opt.language = GetParam();
    auto r = RunScript(RoadScript(), opt);
    ExpectOk(r);
    // An ASSERT, since the lines below index up to dump 9 and must not run on a shorter list.
    ASSERT_EQ(r.dumps.size(), 10u);
    EXPECT_EQ(r.dumps[0]["scene"], "MainMenu");
    EXPECT_EQ(r.dumps[2]["scene"], "LevelMenu");
    EXPECT_TRUE(Shown(r.dumps[3], "World1Panal"));
    EXPECT_EQ(r.dumps[4]["scene"], "Mission 7");
    EXPECT_EQ(r.dumps[4]["level"], "Mission 7");
    const json& won = r.dumps[5];
    EXPECT_EQ(won["levels"]["Mission 7"]["completed"], true);
    // The win stops game time, so the won menu stands over a frozen mission.
    EXPECT_EQ(won["timeScale"], 0.0);
    EXPECT_EQ(r.dumps[6]["scene"], "Mission 8");
    EXPECT_EQ(r.dumps[8]["scene"], "LevelMenu");
    const json& home = r.dumps[9];
    EXPECT_EQ(home["scene"], "MainMenu");
    EXPECT_TRUE(Shown(home, "WeaponMainMenu"));
    const int money = home["variables"]["playerMoney"].get<int>();
    // A lower bound of 10360: 10000 plus 30 for each of the twelve kills. The exact sum is not
    // fixed here; it is kept in money and compared after the restart.
    EXPECT_GE(money, 10000 + 12 * 30);
    EXPECT_EQ(TextOf(home, "MoneyText"), std::to_string(money));

    for (std::size_t i = 0; i < r.dumps.size(); ++i) {
        const auto bad = CaretLabels(r.dumps[i]);
        // front() needs a list that is not empty. The message after << is built only when the
        // check fails, and then there is at least one label to show.
        EXPECT_TRUE(bad.empty()) << "dump " << i << ": " << bad.front();
    }

    // A restart of the program.
    auto next = RunScript(std::string(kBootToMainMenu) + "dump\n" + kOpenLevelMap +
                              "press LevelMenu.World1buttonPressed\nframes 9\ndump\n",
                          opt);
    ExpectOk(next);
    // Taken in the main menu before the level map is opened, so the values compared below are
    // those the new process read back from the store.
    const json& d = next.dumps[0];
    EXPECT_TRUE(next.Logged("NOT First Time Opening"));
    EXPECT_EQ(d["variables"]["playerMoney"], money);
    EXPECT_EQ(d["variables"]["totalHealthPacks"], home["variables"]["totalHealthPacks"]);
    EXPECT_EQ(d["variables"]["totalGernades"], home["variables"]["totalGernades"]);
    const json& m7 = d["levels"]["Mission 7"];
    EXPECT_EQ(m7["completed"], true);
    EXPECT_EQ(m7["star_1"], won["levels"]["Mission 7"]["star_1"]);
    EXPECT_EQ(m7["star_2"], won["levels"]["Mission 7"]["star_2"]);
    EXPECT_EQ(m7["star_3"], won["levels"]["Mission 7"]["star_3"]);
    // Comparing the two runs alone would also pass if both had lost the star, so the value itself
    // is checked as well.
    EXPECT_EQ(m7["star_1"], true);
    EXPECT_EQ(d["levels"]["Mission 8"]["locked"], false);
    // The win in Mission 7 cannot account for Mission 100 being open. This shows that the
    // unlocking from the developer panel was stored too.
    EXPECT_EQ(d["levels"]["Mission 100"]["locked"], false);
    for (const json& dump : next.dumps) {
        const auto bad = CaretLabels(dump);
        EXPECT_TRUE(bad.empty()) << bad.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, RoadScenario, ::testing::Values("English", "Russian"));

class MenuScreensInLanguage : public ::testing::TestWithParam<const char*> {};

TEST_P(MenuScreensInLanguage, EveryMenuScreenShowsTranslatedLabels) {
    RunOptions opt;
    opt.language = GetParam();
    // Starts with a plain boot instead of kBootToMainMenu, so the first dump catches the screen
    // two frames after the start and the second one what follows 2.5 seconds later. The frames
    // after each BackButtonPressed let the panel close before the next one is opened.
    auto r = RunScript("boot\nframes 2\ndump\nseconds 2.5\ndump\n"
                       "press MainMenuManager.ShopButtonPressed\nframes 2\ndump\n"
                       "press MainMenuManager.GearsPanalbuttonPressed\nframes 2\ndump\n"
                       "press MainMenuManager.BackButtonPressed\nframes 9\n"
                       "press MainMenuManager.SettingButtonPressed\nframes 2\ndump\n"
                       "press MainMenuManager.BackButtonPressed\nframes 9\n"
                       "press PanelSwitch.Flip\nframes 1\ndump\n"
                       "press PanelSwitch.Hide\nback\nframes 2\ndump\n",
                       opt);
    ExpectOk(r);
    for (std::size_t i = 0; i < r.dumps.size(); ++i) {
        const auto bad = CaretLabels(r.dumps[i]);
        EXPECT_TRUE(bad.empty()) << "dump " << i << ": " << bad.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuScreensInLanguage, ::testing::Values("English", "Russian"));

TEST(SaveTestScreens, KillMonsterLevelsUpAndSaves) {
    std::string script = std::string(kBootToMainMenu) + "press PanelSwitch.Flip\npress MainMenuManager.loadTestScene\nframes 3\ndump\n";
    // A frame follows each press, so that every press is handled by itself before the next one
    // comes.
    for (int i = 0; i < 20; ++i) script += "gui-press \"Kill Monster\"\nframes 1\n";
    script += "dump\n";
    auto r = RunScript(script);
    ExpectOk(r);
    EXPECT_EQ(r.dumps[0]["scene"], "Level1");
    const json& d = r.Last();
    // Each press adds at least 5, so twenty presses reach the first threshold of 100.
    EXPECT_GE(d["variables"]["playerLevel"].get<int>(), 2);
    // The variable in memory and the stored value agree, so the new level was saved and not just
    // counted.
    EXPECT_EQ(Pref(d, "playerLevel"), d["variables"]["playerLevel"]);
    // Reaching level 2 moves the threshold from 100 to at least 200. Both checks are lower bounds,
    // because a press may add more than 5.
    EXPECT_GE(d["variables"]["playerExpereinceTillNextLevel"].get<int>(), 200);
}

// Saves under slot 3, then types 4 and loads from a slot that holds nothing. The slot number is
// the ending of the stored keys, as in savedVariable3.
TEST(SaveTestScreens, SlotSaveAndLoad) {
    auto r = RunScript(std::string(kBootToMainMenu) +
                       "press PanelSwitch.Flip\npress MainMenuManager.loadTestScene1\nframes 3\n"
                       "gui-type 0 3\nframes 1\ngui-press Save\nframes 1\ndump\n"
                       "gui-type 0 4\nframes 1\ngui-press Load\nframes 1\ndump\n");
    ExpectOk(r);
    EXPECT_EQ(r.dumps[0]["scene"], "Level2");
    EXPECT_EQ(Pref(r.dumps[0], "savedVariable3"), 1);
    EXPECT_EQ(Pref(r.dumps[0], "playerLevel3"), 1);
    // Slot 4 must still be empty, or the load below would find data and the warning would not be
    // due.
    EXPECT_TRUE(Pref(r.dumps[0], "savedVariable4").is_null());
    // The log may hold other lines around these two, so the loop looks for both texts anywhere in
    // it and in either order.
    bool zero = false, warned = false;
    for (const json& l : r.dumps[1]["log"]) {
        if (l.value("text", std::string()) == "0") zero = true;
        if (l.value("text", std::string()) ==
            "NO SAVED DATA, PLEASE SAVE YOUR DATA BEFORE YOU TRY AND LOAD ANY INFORMATION")
            warned = true;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(warned);
}

}  // namespace
}  // namespace hm::menutest
