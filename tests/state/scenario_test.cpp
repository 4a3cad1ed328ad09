// The save screens and the store through the real game binary, as a player (or a script) drives them.
#include <fstream>
#include <iterator>

#include "state/test_env.h"
#include "support/runner_harness.h"

namespace hm {
namespace {

using test::RunOptions;
using test::RunScript;
using test::TempDir;

// Looks for a record matching both level and text exactly. The dump must contain "log", because a
// constant JSON object may not be indexed with a key it lacks.
bool HasLog(const nlohmann::json& dump, const std::string& level, const std::string& text) {
    for (const auto& r : dump["log"])
        if (r["level"] == level && r["text"] == text) return true;
    return false;
}

// Field 0 takes the slot number and field 1 the name, with a frame after each step for the screen
// to act on it. The second run is a new process that types only the slot, so the name can come
// only from the shared data folder.
TEST(SaveScenario, SlotSavedOnLevel2IsLoadedBackAfterARestart) {
    TempDir data;
    RunOptions opt;
    opt.dataDir = data.path();
    auto first = RunScript(
        "boot\nscene Level2\ngui-type 0 3\nframes 1\ngui-type 1 \"Sam Fisher\"\nframes 1\ngui-press Save\nframes 1\ndump\n", opt);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.Last()["prefs"]["playerName3"], "Sam Fisher");
    EXPECT_EQ(first.Last()["prefs"]["savedVariable3"], 1);
    EXPECT_FALSE(first.Last()["prefs"].contains("playerName")) << "the plain save is not touched";

    auto second = RunScript("boot\nscene Level2\ngui-type 0 3\nframes 1\ngui-press Load\nframes 1\ndump\n", opt);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.Last()["variables"]["playerName"], "Sam Fisher");
    EXPECT_TRUE(HasLog(second.Last(), "info", "1"));
}

// A stored level of at least 2 shows that the save took place after the level-up, not merely at
// some point in the run.
TEST(SaveScenario, Level1KillsUntilALevelUpSaveThePlainKeys) {
    TempDir data;
    RunOptions opt;
    opt.dataDir = data.path();
    std::string script = "boot\nscene Level1\n";
    for (int i = 0; i < 25; ++i) script += "gui-press \"Kill Monster\"\nframes 1\n";  // 20 presses always suffice
    script += "dump\n";
    auto run = RunScript(script, opt);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto& d = run.Last();
    EXPECT_GE(d["variables"]["playerLevel"].get<int>(), 2);
    EXPECT_EQ(d["prefs"]["savedVariable"], 1);
    EXPECT_GE(d["prefs"]["playerLevel"].get<int>(), 2);
}

// Names no data folder, so the run gets a temporary one of its own.
TEST(SaveScenario, SlotTextThatIsNoNumberIsReportedAndTheRunGoesOn) {
    auto run = RunScript("boot\nscene Level2\ngui-type 0 x7\nframes 1\ngui-press Save\nframes 1\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(HasLog(run.Last(), "warning",
                       "MultiIndexSaving: save slot \"x7\" is not a whole number; nothing was saved"));
    // Guards against unreadable text being taken as 0 and saved to slot 0.
    EXPECT_FALSE(run.Last()["prefs"].contains("savedVariable0"));
}

// The damaged file must survive byte for byte under its new name, while a new store takes its
// place and keeps the 50 for the next run.
TEST(StoreScenario, AStoreFileThatIsNoDatabaseIsKeptAsideAndTheGameStartsFresh) {
    TempDir data;
    const std::string garbage(3000, '\x13');
    // The unnamed stream is closed at the end of this statement, so all 3000 bytes are in the file
    // before the game opens it.
    std::ofstream(data.path() / "prefs.sqlite3", std::ios::binary) << garbage;
    RunOptions opt;
    opt.dataDir = data.path();
    auto run = RunScript("boot\npref int playerMoney 50\ndump\n", opt);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("[error] Preference store"), std::string::npos) << run.err;
    std::ifstream kept(data.path() / "prefs.sqlite3.corrupt-1", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), garbage);

    // The same folder again: no store error this time, so the recovery is needed just once.
    auto again = RunScript("boot\ndump\n", opt);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.Last()["prefs"]["playerMoney"], 50) << "the fresh store is the one kept from then on";
    EXPECT_EQ(again.err.find("[error] Preference store"), std::string::npos);
}

}  // namespace
}  // namespace hm
