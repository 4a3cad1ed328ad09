// The won menu's stars and the time the next star needs, and the level map's additions (what unlocks a
// locked mission, the stars per world), played through the game binary.
#include <string>

#include "scenario_helpers.h"

namespace hm::menutest {
namespace {

using test::RunScript;

// Uses at() so that a dump taken outside a mission throws and fails the test instead of giving a
// made-up time.
double TimeLeft(const json& dump) { return dump.at("mission").at("time").get<double>(); }

// Runs a script that should end with exit code 0. On failure it prints at most the last 3000
// characters of the error output: with 5000 characters the text starts at 2000. The check does not
// stop the caller, so the callers assert the number of dumps before indexing them.
test::RunResult Play(const std::string& script) {
    test::RunResult r = RunScript(script);
    EXPECT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
    return r;
}

// Mission 7 (12 enemies, 440 s at the multiplier 2) with the god mode on, 11 enemies down.
const std::string kMission7 =
    "scene \"Mission 7\"\nclick Cheat_Godmode.SwitchGodMode\nscene \"Mission 7\"\nseconds 0.3\nkill 11\ndump\n";

TEST(WonMenuScenario, ShowsTheStarsOfTheWinAndTheTimeLeftTheNextStarNeeds) {
    // The first run only measures how much time is left after eleven kills. The script enters the
    // mission twice because the god mode takes effect at a mission start, not in the mission where
    // it is switched on.
    const auto probe = Play(kMission7);
    ASSERT_EQ(probe.dumps.size(), 1u);
    const double after11 = TimeLeft(probe.dumps[0]);
    // Every case below waits after11 - left seconds. The largest left is 240, so anything above
    // 250 keeps all the waits positive.
    ASSERT_GT(after11, 250.0);

    struct Case {
        double left;  // time left at the last kill
        const char* stars;
        const char* next;
    };
    // The limits are 160 seconds (2:40) for three stars and 80 seconds (1:20) for two. 240 lies
    // above both, 120 between them and 50 below both. Each value is at least 30 seconds away from
    // a limit, so a few frames of drift cannot change the result.
    for (const Case& c : {Case{240.0, "\u2605\u2605\u2605", "All three stars earned!"},
                          Case{120.0, "\u2605\u2605\u2606", "Next star: finish with 2:40 left"},
                          Case{50.0, "\u2605\u2606\u2606", "Next star: finish with 1:20 left"}}) {
        SCOPED_TRACE(c.left);
        // If 430 seconds were left after eleven kills, the case with 50 would wait 380 seconds
        // before the last kill. The 1.5 seconds after it give the won menu time to appear.
        const auto r = Play(kMission7 + "seconds " + std::to_string(after11 - c.left) + "\nkill 1\nseconds 1.5\ndump\n");
        ASSERT_EQ(r.dumps.size(), 2u);
        const json& won = r.dumps[1];
        ASSERT_TRUE(Shown(won, "WonMenu/Panel/Stars/Earned"));
        EXPECT_EQ(TextOf(won, "WonMenu/Panel/Stars/Earned"), c.stars);
        EXPECT_EQ(TextOf(won, "WonMenu/Panel/Stars/NextStar"), c.next);
        // The stars shown are the ones the mission gave the level.
        const json& flags = won.at("levels").at("Mission 7");
        // Made a std::string so that the comparison below looks at the text. Comparing the const
        // char pointers would compare addresses.
        const std::string shown = c.stars;
        // Two filled stars in a row occur in the texts for two and for three stars but not in the
        // one for a single star, which is exactly when star_2 should be set.
        EXPECT_EQ(flags["star_2"], shown.find("\u2605\u2605") != std::string::npos);
        EXPECT_EQ(flags["star_3"], shown == "\u2605\u2605\u2605");
    }
}

TEST(WonMenuScenario, TheStarLineWaitsForTheWinAndSpeaksTheDevicesLanguage) {
    test::RunOptions german;
    german.language = "German";
    const auto r = RunScript(kMission7 + "kill 1\nseconds 1.5\ndump\n", german);
    ExpectOk(r);
    // Dump 0 is taken with one enemy still standing, dump 1 after the win. The last kill follows
    // at once, so far more than 160 seconds are left and the line for all three stars is due.
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_FALSE(Shown(r.dumps[0], "WonMenu/Panel/Stars/Earned"));
    EXPECT_EQ(TextOf(r.dumps[0], "WonMenu/Panel/Stars/Earned"), "");
    EXPECT_EQ(TextOf(r.dumps[1], "WonMenu/Panel/Stars/NextStar"), "Alle drei Sterne verdient!");
}

TEST(LevelMapScenario, ALockedMissionSaysWhatUnlocksItAndLoadsNothing) {
    const auto r = Play(std::string(kBootToMainMenu) + kOpenLevelMap +
                        "press LevelMenu.World1buttonPressed\nseconds 0.5\ndump\n"
                        "press \"LevelGrid.LoadLevel(Mission 7)\"\nframes 2\ndump\nseconds 3.5\ndump\n"
                        "press LevelMenu.BackButtonPressed2\nframes 9\npress LevelMenu.World2buttonPressed\nseconds 1.6\n"
                        "press \"LevelGrid.LoadLevel(Mission 51)\"\nframes 2\ndump\n");
    // In order: before the tap, two frames after it, 3.5 seconds later, and after a tap on the
    // first mission of World 2.
    ASSERT_EQ(r.dumps.size(), 4u);
    EXPECT_FALSE(Shown(r.dumps[0], "World1Panal/LockedNotice"));
    const json& tapped = r.dumps[1];
    EXPECT_EQ(tapped["scene"], "LevelMenu");
    EXPECT_TRUE(Shown(tapped, "World1Panal/LockedNotice"));
    EXPECT_EQ(TextOf(tapped, "World1Panal/LockedNotice"), "Complete Mission 6 to unlock");
    EXPECT_EQ(tapped["levels"]["Mission 7"]["locked"], true);
    EXPECT_FALSE(Shown(r.dumps[2], "World1Panal/LockedNotice")) << "the notice stays up";
    EXPECT_EQ(r.dumps[2]["scene"], "LevelMenu");
    // Mission 51 opens World 2, so the mission that unlocks it is the last one of World 1.
    EXPECT_EQ(TextOf(r.dumps[3], "World2Panal/LockedNotice"), "Complete Mission 50 to unlock");
}

TEST(LevelMapScenario, EachWorldShowsItsStarsOutOfThreePerMission) {
    // Stored before the boot, so the map finds the stars on opening. Missions 1 and 2 bring 3 + 1
    // = 4 to World 1, and Mission 60 brings 1 to World 2. The 150 is 50 missions with three stars
    // each.
    const std::string stars = "pref int \"lvl:Mission 1:star_1\" 1\npref int \"lvl:Mission 1:star_2\" 1\n"
                              "pref int \"lvl:Mission 1:star_3\" 1\npref int \"lvl:Mission 2:star_1\" 1\n"
                              "pref int \"lvl:Mission 60:star_1\" 1\n";
    const auto r = Play(stars + kBootToMainMenu + kOpenLevelMap + "dump\n" +
                        "press LevelMenu.World1buttonPressed\nseconds 0.5\ndump\n");
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(TextOf(r.dumps[0], "World1Button/World1Stars"), "\u2605 4 / 150");
    EXPECT_EQ(TextOf(r.dumps[0], "World2Button/World2Stars"), "\u2605 1 / 150");
    EXPECT_TRUE(Shown(r.dumps[1], "World1Panal/Stars"));
    EXPECT_EQ(TextOf(r.dumps[1], "World1Panal/Stars"), "\u2605 4 / 150");
}

TEST(LevelMapScenario, AStarStoredWhileTheMapIsOpenShowsInTheNextFrame) {
    const auto r = Play(std::string(kBootToMainMenu) + kOpenLevelMap + "dump\n" +
                        "pref int \"lvl:Mission 3:star_2\" 1\nframes 1\ndump\n"
                        "pref int \"lvl:Mission 3:star_2\" 1\npref int \"lvl:Mission 52:star_1\" 1\nframes 1\ndump\n"
                        "pref-delete-all\nframes 1\ndump\n");
    ASSERT_EQ(r.dumps.size(), 4u);
    // One entry per dump: nothing stored, one star in Mission 3, the same star stored again
    // together with one in Mission 52, then everything deleted. Storing a star twice must not
    // count twice, so World 1 stays at 1 in the third dump.
    const char* world1[] = {"\u2605 0 / 150", "\u2605 1 / 150", "\u2605 1 / 150", "\u2605 0 / 150"};
    const char* world2[] = {"\u2605 0 / 150", "\u2605 0 / 150", "\u2605 1 / 150", "\u2605 0 / 150"};
    for (std::size_t i = 0; i < r.dumps.size(); ++i) {
        EXPECT_EQ(TextOf(r.dumps[i], "World1Button/World1Stars"), world1[i]) << "dump " << i;
        EXPECT_EQ(TextOf(r.dumps[i], "World2Button/World2Stars"), world2[i]) << "dump " << i;
    }
}

TEST(LevelMapScenario, AWinCountsInItsWorldsTotal) {
    test::TempDir dir;
    // Both runs get the same folder, so the map in the second one counts the stars that the first
    // one stored.
    const auto win = RunScript("scene \"Mission 1\"\nseconds 0.3\nkill 5\nseconds 1.5\ndump\n", test::In(dir));
    ExpectOk(win);
    int earned = 0;
    // Each flag adds 0 or 1. Counting what the win really gave keeps the test independent of how
    // many stars this run earns.
    for (const char* s : {"star_1", "star_2", "star_3"}) earned += win.Last()["levels"]["Mission 1"][s].get<bool>();
    // With zero stars, a map that ignored the win would show the expected text as well.
    ASSERT_GT(earned, 0);
    const auto map = RunScript(std::string(kBootToMainMenu) + kOpenLevelMap + "dump\n",
                               test::In(dir));
    ExpectOk(map);
    EXPECT_EQ(TextOf(map.Last(), "World1Button/World1Stars"), "\u2605 " + std::to_string(earned) + " / 150");
}

}  // namespace
}  // namespace hm::menutest
