// The autoplay bot wins every one of the hundred missions in its own arena with the default loadout,
// through the player's controls alone; and an arena changes nothing of a run's determinism.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "support/runner_harness.h"

namespace hm::test {
namespace {

using nlohmann::json;

// Through the splash and the main menu's first run, as a new player would arrive.
const std::string kArrive = "boot\nseconds 5\n";

bool Shown(const json& dump, const std::string& path) {
    json o = FindObject(dump, path);
    return !o.is_null() && o["shown"].get<bool>();
}

class ArenaAutoplay : public ::testing::TestWithParam<int> {};

TEST_P(ArenaAutoplay, WinsEveryMissionInItsArena) {
    double slowest = 0.0;
    int slowestMission = 0;
    for (int mission = GetParam(); mission < GetParam() + 10; ++mission) {
        const std::string level = "Mission " + std::to_string(mission);
        SCOPED_TRACE(level);
        RunResult r = RunScript(kArrive + "scene \"" + level + "\"\nautoplay 700\ndump\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const json& end = r.Last();
        EXPECT_TRUE(Shown(end, "WonMenu")) << end["statics"].dump();
        EXPECT_FALSE(Shown(end, "LoseMenu"));
        EXPECT_GT(end["player"]["hitPoints"].get<double>(), 0.0);
        EXPECT_GE(end["statics"]["LevelManager.EnimesToKill"].get<int>(), end["mission"]["randomEnimes"].get<int>());
        EXPECT_TRUE(end["levels"][level]["completed"].get<bool>());
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.err, m, std::regex("autoplay: (\\d+) frames"))) << r.err;
        const double seconds = std::stod(m[1].str()) / 60.0;  // frames at 1/60 s of game time each
        if (seconds > slowest) {
            slowest = seconds;
            slowestMission = mission;
        }
    }
    RecordProperty("slowestWinSeconds", std::to_string(slowest));
    std::cout << "slowest win: Mission " << slowestMission << " in " << slowest << " s of game time\n";
}

INSTANTIATE_TEST_SUITE_P(Missions, ArenaAutoplay, ::testing::Values(1, 11, 21, 31, 41, 51, 61, 71, 81, 91),
                         [](const auto& info) {
                             return "From" + std::to_string(info.param) + "To" + std::to_string(info.param + 9);
                         });

TEST(ArenaRuns, TheSameSeedAndScriptGiveTheSameDumpsInBothWorlds) {
    for (const char* mission : {"Mission 37", "Mission 88"}) {
        SCOPED_TRACE(mission);
        const std::string script = kArrive + "scene \"" + mission + "\"\ndump\nautoplay 15\ndump\n";
        // Both runs on a fresh store in the same folder (the log names the folder).
        TempDir dir;
        RunOptions opt;
        opt.dataDir = dir.path() / "store";
        opt.seed = 11;
        RunResult a = RunScript(script, opt);
        std::filesystem::remove_all(opt.dataDir);
        RunResult b = RunScript(script, opt);
        ASSERT_EQ(a.exitCode, 0) << a.err;
        ASSERT_EQ(b.exitCode, 0) << b.err;
        ASSERT_EQ(a.dumps.size(), 2u);
        ASSERT_EQ(b.dumps.size(), 2u);
        for (std::size_t i = 0; i < a.dumps.size(); ++i) EXPECT_TRUE(a.dumps[i] == b.dumps[i]) << "dump " << i << " differs";
        // The run did something: the bot moved or fired, and the soldiers came.
        EXPECT_NE(a.dumps[0]["player"], a.dumps[1]["player"]);
        EXPECT_GT(a.dumps[1]["enemies"]["alive"].get<int>() + a.dumps[1]["enemies"]["dead"].get<int>(), 0);
    }
}

}  // namespace
}  // namespace hm::test
