// The sample scripts of tests/scripts/ run clean and end where their comments say.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/runner_harness.h"

namespace hm::test {
namespace {

using nlohmann::json;

// __FILE__ is the path of this source as the compiler was given it. The first parent_path gives
// the runner folder and the second gives tests, so scripts is read from the source tree, which
// must still be in place when the test runs.
const std::filesystem::path kScripts = std::filesystem::path(__FILE__).parent_path().parent_path() / "scripts";

// A null result from FindObject counts as not active, so EXPECT_FALSE(Active(...)) holds for an
// object that is not found as well as for one that is switched off.
bool Active(const json& dump, const std::string& path) {
    json o = FindObject(dump, path);
    return !o.is_null() && o["active"].get<bool>();
}

// One row of the table: the script to run, the exact number of state dumps it must produce, and
// the checks on those dumps. The checks pick dumps by position, so the order of the dump commands
// in a script matters.
struct SampleCase {
    const char* file;
    std::size_t dumps;
    std::function<void(const RunResult&)> check;
};

class SampleScript : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleScript, RunsCleanAndEndsAsDescribed) {
    TempDir dir;
    const auto file = kScripts / GetParam().file;
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    // Each case gets its own temporary data folder, so nothing one script saves can reach the
    // next, and the fixed seed makes random draws repeat from run to run.
    RunResult r = RunProcess({"--headless", "--script", file.string(), "--data-dir", dir.path().string(), "--seed", "1",
                              "--language", "English"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // This has to stop the test on a mismatch, because check indexes r.dumps without testing its
    // size.
    ASSERT_EQ(r.dumps.size(), GetParam().dumps);
    GetParam().check(r);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SampleScript,
    ::testing::Values(
        SampleCase{"first_run.txt", 2,
                   [](const RunResult& r) {
                       EXPECT_EQ(r.dumps[0]["scene"], "Splash");
                       EXPECT_EQ(r.dumps[1]["scene"], "MainMenu");
                       EXPECT_EQ(r.dumps[1]["variables"]["playerMoney"], 10000);
                       EXPECT_FALSE(Active(r.dumps[1], "firstTimetext"));
                   }},
        SampleCase{"settings.txt", 2,
                   [](const RunResult& r) {
                       EXPECT_EQ(r.dumps[0]["qualityLevel"], 1);
                       EXPECT_TRUE(r.dumps[0]["audioPaused"].get<bool>());
                       EXPECT_DOUBLE_EQ(r.dumps[0]["variables"]["SensitivityValue"].get<double>(), 4.5);
                       // The same panel is on in the first dump and off in the second, so the
                       // script must close it between the two.
                       EXPECT_TRUE(Active(r.dumps[0], "SubmainPanal/SettingPanal"));
                       EXPECT_FALSE(Active(r.dumps[1], "SubmainPanal/SettingPanal"));
                   }},
        SampleCase{"mission1_kills.txt", 1,
                   [](const RunResult& r) {
                       EXPECT_EQ(r.Last()["statics"]["LevelManager.EnimesToKill"], 5);
                       EXPECT_EQ(r.Last()["statics"]["LevelManager.HeadShots"], 2);
                       EXPECT_TRUE(Active(r.Last(), "WonMenu"));
                   }},
        SampleCase{"mission1_autoplay.txt", 1,
                   [](const RunResult& r) {
                       EXPECT_TRUE(Active(r.Last(), "WonMenu"));
                       EXPECT_TRUE(r.Last()["levels"]["Mission 1"]["completed"].get<bool>());
                   }},
        SampleCase{"player_death.txt", 3,
                   [](const RunResult& r) {
                       EXPECT_FLOAT_EQ(r.dumps[0]["player"]["hitPoints"].get<float>(), 60.0f);
                       EXPECT_TRUE(Active(r.dumps[1], "LoseMenu"));
                       EXPECT_FALSE(Active(r.dumps[1], "OutOfTime"));
                       EXPECT_EQ(r.dumps[1]["timeScale"], 0.0);
                       EXPECT_EQ(r.dumps[2]["scene"], "MainMenu");
                   }},
        SampleCase{"save_screen.txt", 1, [](const RunResult& r) {
                       EXPECT_EQ(r.Last()["prefs"]["playerName"], "Ana Lee");
                   }}));

}  // namespace
}  // namespace hm::test
