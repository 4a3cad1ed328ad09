// The autoplay bot plays missions through the player's own controls and wins the easiest and the hardest
// of the opening missions with the default loadout.
#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "support/runner_harness.h"

namespace hm::test {
namespace {

using nlohmann::json;

// Through the splash and the main menu's first run, as a new player would arrive (that run stores the
// look settings the bot turns with).
const std::string kArrive = "boot\nseconds 5\n";

bool Shown(const json& dump, const std::string& path) {
    json o = FindObject(dump, path);
    return !o.is_null() && o["shown"].get<bool>();
}

bool HeardShot(const json& dump) {
    const json& s = dump["sounds"];
    return std::find(s.begin(), s.end(), json("shot_mp5")) != s.end();
}

struct WinCase {
    const char* mission;
    std::uint64_t seed;
};

class AutoplayWins : public ::testing::TestWithParam<WinCase> {};

TEST_P(AutoplayWins, WithinTheCountdownWithTheDefaultLoadout) {
    const std::string mission = GetParam().mission;
    RunOptions opt;
    opt.seed = GetParam().seed;
    RunResult r = RunScript(kArrive + "scene \"" + mission + "\"\ndump\nautoplay 700\ndump\n", opt);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    const json& start = r.dumps[0];
    const json& end = r.dumps[1];
    EXPECT_EQ(end["player"]["weapons"], json::array({5, end["player"]["weapons"].back()}))
        << "the default loadout: the MP5 (and the grenade)";
    EXPECT_EQ(start["statics"]["LevelManager.EnimesToKill"], 0);
    EXPECT_TRUE(Shown(end, "WonMenu")) << end["statics"].dump();
    EXPECT_FALSE(Shown(end, "LoseMenu"));
    EXPECT_GE(end["mission"]["time"].get<double>(), 0.0);
    EXPECT_GE(end["statics"]["LevelManager.EnimesToKill"].get<int>(), end["mission"]["randomEnimes"].get<int>());
    EXPECT_TRUE(end["levels"][mission]["completed"].get<bool>());
    EXPECT_GT(end["player"]["hitPoints"].get<double>(), 0.0);
    EXPECT_TRUE(HeardShot(end)) << "the kills came from the gun";
    // The bot stops once the won menu is up: game time stands still at the end.
    EXPECT_EQ(end["timeScale"], 0.0);
}

// The easiest mission and the one with the most enemies of the opening fifteen, under a few seeds.
INSTANTIATE_TEST_SUITE_P(Missions, AutoplayWins,
                         ::testing::Values(WinCase{"Mission 1", 1}, WinCase{"Mission 1", 2}, WinCase{"Mission 15", 1},
                                           WinCase{"Mission 15", 2}, WinCase{"Mission 15", 3}));

TEST(Autoplay, ClosesInWithABladeAndSwitchesToALoadedGun) {
    // The equip set stored as the armory stores it: the knife alone, then the knife and the MP5 (the
    // knife is picked up last, so it is in hand when the mission starts).
    RunResult blade = RunScript(kArrive + "pref int MP5 0\npref int Knife 1\nscene \"Mission 1\"\nautoplay 300\ndump\n");
    ASSERT_EQ(blade.exitCode, 0) << blade.err;
    EXPECT_EQ(blade.Last()["player"]["current"], 2);
    EXPECT_TRUE(Shown(blade.Last(), "WonMenu")) << blade.Last()["statics"].dump();

    RunResult both = RunScript(kArrive + "pref int MP5 1\npref int Knife 1\nscene \"Mission 1\"\nseconds 1\ndump\n"
                               "autoplay 300\ndump\n");
    ASSERT_EQ(both.exitCode, 0) << both.err;
    ASSERT_EQ(both.dumps.size(), 2u);
    EXPECT_EQ(both.dumps[0]["player"]["current"], 2);
    EXPECT_EQ(both.dumps[1]["player"]["current"], 5) << "switched to the MP5 through the HUD";
    EXPECT_TRUE(Shown(both.Last(), "WonMenu"));
}

TEST(Autoplay, UsesAHealthPackWhenLow) {
    RunResult r = RunScript(kArrive + "scene \"Mission 15\"\ndamage-player 70\ndump\nautoplay 2\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[1]["variables"]["totalHealthPacks"].get<int>(),
              r.dumps[0]["variables"]["totalHealthPacks"].get<int>() - 1);
    EXPECT_GT(r.dumps[1]["player"]["hitPoints"].get<double>(), 30.0);
}

TEST(Autoplay, StopsWhenTheTimeIsUp) {
    RunResult r = RunScript(kArrive + "scene \"Mission 15\"\ndump\nautoplay 2\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[1]["frame"].get<int>() - r.dumps[0]["frame"].get<int>(), 120);
    EXPECT_FALSE(Shown(r.dumps[1], "WonMenu"));
    EXPECT_TRUE(r.Logged("autoplay: 120 frames") || r.err.find("autoplay: 120 frames") != std::string::npos) << r.err;
}

TEST(Autoplay, IsDeterministic) {
    const std::string script = kArrive + "scene \"Mission 3\"\nautoplay 20\ndump\n";
    TempDir dir;
    RunOptions opt;
    opt.dataDir = dir.path() / "store";
    opt.seed = 9;
    RunResult a = RunScript(script, opt);
    std::filesystem::remove_all(opt.dataDir);
    RunResult b = RunScript(script, opt);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    ASSERT_EQ(a.dumps.size(), 1u);
    EXPECT_EQ(a.dumps[0], b.dumps[0]);
}

}  // namespace
}  // namespace hm::test
