// The commands a recorded window session is written in (launch, step, seed, input, tap, pick, slide,
// switch-weapon), run headless as a script author would, and the recorder that writes them.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ScriptRecorder.h"
#include "app/ScriptSyntax.h"
#include "support/runner_harness.h"

namespace hm::test {
namespace {

using nlohmann::json;

// Ends in a newline, so a test can append its own commands straight after it. The closing wait
// gives the mission a second of game time before the first of them.
const char* const kIntoMission1 = "boot\nseconds 5\nscene \"Mission 1\"\nseconds 1\n";
const char* const kSettingsOpen = "boot\nseconds 4\npress PanelSwitch.Hide\ntap mainMenu/SettingsButton\nseconds 1\n";
const std::string kPanel = "SubmainPanal/SettingPanal/SettingsPanel/";

// Distance over the ground: elements 0 and 2 of the two positions, with element 1, the height,
// left out. From (0, 5, 0) to (3, 1, 4) is 5.
double Horizontal(const json& from, const json& to) {
    return std::hypot(to[0].get<double>() - from[0].get<double>(), to[2].get<double>() - from[2].get<double>());
}

// The five dumps split the script into phases: 0 before moving, 1 after the first walk, 2 after
// the turn and the second walk, 3 after 30 frames without input, 4 after 20 frames of held fire.
// The checks pick phases by these indexes, so a dump added in the middle shifts them.
TEST(ReplayCommands, InputWalksLooksAndFiresAsThePlayer) {
    // Forward for half a second, a turn of the view, forward again, then the trigger held.
    RunResult r = RunScript(std::string(kIntoMission1) +
                            "dump\ninput 30 move 0 1\ndump\ninput look 900 0\ninput 30 move 0 1\ndump\n"
                            "frames 30\ndump\ninput 20 fire\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 5u);
    const json& p0 = r.dumps[0]["player"]["position"];
    const json& p1 = r.dumps[1]["player"]["position"];
    const json& p2 = r.dumps[2]["player"]["position"];
    EXPECT_GT(Horizontal(p0, p1), 1.0) << "move 0 1 did not walk";
    // The second walk goes another way: the look turned the view.
    const double ax = p1[0].get<double>() - p0[0].get<double>(), az = p1[2].get<double>() - p0[2].get<double>();
    const double bx = p2[0].get<double>() - p1[0].get<double>(), bz = p2[2].get<double>() - p1[2].get<double>();
    // Dot product over the product of the lengths: 1 when both walks go the same way, 0 at a right
    // angle. Staying under 0.9 takes a turn of about 26 degrees or more. A walk of no length gives
    // 0/0, and a NaN fails the comparison as well.
    const double cosine = (ax * bx + az * bz) / (std::hypot(ax, az) * std::hypot(bx, bz));
    EXPECT_LT(cosine, 0.9) << "look 900 0 did not turn the view";
    // Held fire shoots the gun in hand; standing still does not.
    auto shots = [](const json& d) {
        // `rfind(..., 0)` can match at position 0 alone, so this counts the sounds whose names
        // start with shot_mp5. The check on the last dump asks for more than one, as a held
        // trigger has to go on firing.
        int n = 0;
        for (const auto& s : d["sounds"]) n += s.get<std::string>().rfind("shot_mp5", 0) == 0 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shots(r.dumps[3]), 0);
    EXPECT_GT(shots(r.dumps[4]), 1) << "input fire did not shoot";
}

TEST(ReplayCommands, InputBackIsTheBackKeyOfItsFrame) {
    // As the `back` command: the pause menu stops the clock.
    RunResult r = RunScript(std::string(kIntoMission1) + "dump\ninput back\nframes 2\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The clock has to be running here, or finding it stopped after the key would prove nothing.
    EXPECT_EQ(r.dumps[0]["timeScale"], 1.0);
    EXPECT_EQ(r.Last()["timeScale"], 0.0) << "the back key did not pause the mission";
    EXPECT_TRUE(FindObject(r.Last(), "Overlay/PauseMenu").value("shown", false));
}

// The first dump proves that the tap opened the panel, which the next two commands need. The
// slider's 7.5 is exact both as a float and as a double, so the stored preference can be compared
// for equality.
TEST(ReplayCommands, TapPickAndSlideWorkTheSettingsPanelByPath) {
    RunResult r = RunScript(std::string(kSettingsOpen) + "dump\npick " + kPanel + "QualityDropDown 0\nslide " + kPanel +
                            "SensitivitySlider 7.5\nframes 1\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(FindObject(r.dumps[0], kPanel + "SensitivitySlider").value("shown", false)) << "the tap did not open the settings";
    EXPECT_EQ(r.Last()["prefs"]["SelectedQuality"], 0);
    EXPECT_DOUBLE_EQ(r.Last()["prefs"]["SensitivityValue"].get<double>(), 7.5);
}

// At 0.05 s a second takes 20 frames, at 0.01 s it takes 100. Taking differences leaves out
// whatever frames ran before the first dump.
TEST(ReplayCommands, StepChangesTheFramesThatFollow) {
    RunResult r = RunScript("boot\ndump\nstep 0.05\nseconds 1\ndump\nstep 0.01\nseconds 1\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const int f0 = r.dumps[0]["frame"], f1 = r.dumps[1]["frame"], f2 = r.dumps[2]["frame"];
    EXPECT_EQ(f1 - f0, 20);
    EXPECT_EQ(f2 - f1, 100);
}

TEST(ReplayCommands, SeedMakesRunsOfOtherSeedsTheSame) {
    // The same mission under --seed 1 and 2 differs; with `seed 9` at the start both are the same.
    const std::string play = std::string(kIntoMission1) + "seconds 8\ndump\n";
    // Returns the whole last dump but for its log, so the comparisons below cover the entire game
    // state it lists. The exit code is checked with EXPECT because an ASSERT cannot return from a
    // function that has a result.
    auto run = [&](std::uint64_t seed, const std::string& script) {
        RunOptions o;
        o.seed = seed;
        RunResult r = RunScript(script, o);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        json d = r.Last();
        d.erase("log");  // it names each run's own store folder
        return d;
    };
    // Shows that the mission depends on the seed at all; otherwise the equality below would hold
    // even if `seed` did nothing.
    EXPECT_NE(run(1, play), run(2, play));
    EXPECT_EQ(run(1, "seed 9\n" + play), run(2, "seed 9\n" + play));
}

// `launch` leaves the frame counter at 0, and one frame later the scene is the one `boot` ends in.
// A recording can therefore start with `launch` and write out each frame itself.
TEST(ReplayCommands, LaunchLoadsTheSplashWithoutRunningAFrame) {
    RunResult launched = RunScript("launch\ndump\nframes 1\ndump\n");
    RunResult booted = RunScript("boot\ndump\n");
    ASSERT_EQ(launched.exitCode, 0) << launched.err;
    ASSERT_EQ(booted.exitCode, 0) << booted.err;
    EXPECT_EQ(launched.dumps[0]["frame"], 0);
    EXPECT_EQ(launched.dumps[1]["frame"], 1);
    EXPECT_EQ(launched.dumps[1]["scene"], booted.Last()["scene"]);
}

TEST(ReplayCommands, SwitchWeaponNeedsAPlayer) {
    RunResult inMission = RunScript(std::string(kIntoMission1) + "switch-weapon next\nswitch-weapon previous\nframes 1\ndump\n");
    EXPECT_EQ(inMission.exitCode, 0) << inMission.err;
    RunResult inMenu = RunScript("boot\nswitch-weapon next\n");
    EXPECT_EQ(inMenu.exitCode, 3);
    EXPECT_NE(inMenu.err.find("script:2: no player weapons in the scene"), std::string::npos) << inMenu.err;
}

// `line` is the one faulty command; `message` is any part of the expected error, so a row can stop
// before a detail that may change.
struct BadLine {
    std::string line, message;
};

class BadReplayLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadReplayLine, StopsTheScriptWithItsLineAndReason) {
    RunResult r = RunScript(std::string(kSettingsOpen) + GetParam().line + "\ndump\n");
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("script:6: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_TRUE(r.dumps.empty()) << "the lines after the error ran";
}

// The rows for `pick` and `slide` need the open panel, as they name its real widgets, some of the
// wrong kind. A tap's N counts from 0: with one widget shown, number 1 is already past the end.
INSTANTIATE_TEST_SUITE_P(
    Table, BadReplayLine,
    ::testing::Values(BadLine{"step 0", "step: expected a number of seconds from 0.0001 to 1, got '0'"},
                      BadLine{"step 2", "step: expected a number of seconds from 0.0001 to 1"},
                      BadLine{"seed -1", "seed: expected a whole number of 0 or more, got '-1'"},
                      BadLine{"input 0 fire", "input: expected a count of frames from 1, got '0'"},
                      BadLine{"input move 1", "input: move takes X and Y"},
                      BadLine{"input look x 0", "input: look takes two numbers, got 'x' '0'"},
                      BadLine{"input key", "input: key takes a key name"},
                      BadLine{"input crouch", "input: unknown control 'crouch'"},
                      BadLine{"tap", "usage: tap PATH [N]"},
                      BadLine{"tap mainMenu/Nothing", "tap: no shown widget at 'mainMenu/Nothing' (0 shown)"},
                      BadLine{"tap mainMenu/SettingsButton 1", "tap: no shown widget at 'mainMenu/SettingsButton' number 1 (1 shown)"},
                      BadLine{"tap mainMenu/SettingsButton x", "tap: expected the widget's place among those of its path"},
                      BadLine{"pick " + kPanel + "SensitivitySlider 0", "is no drop-down"},
                      BadLine{"pick " + kPanel + "QualityDropDown 99", "pick: a drop-down of"},
                      BadLine{"slide " + kPanel + "QualityDropDown 1", "is no slider"},
                      BadLine{"slide " + kPanel + "SensitivitySlider fast", "slide: a slider takes a number, got 'fast'"},
                      BadLine{"switch-weapon up", "switch-weapon: next or previous, got 'up'"}));

// ---------------------------------------------------------------------------------------------------
// The recorder

std::string Recorded(const std::function<void(app::ScriptRecorder&)>& session) {
    TempDir dir;
    const auto file = dir.path() / "session.txt";
    app::ScriptRecorder rec;
    EXPECT_TRUE(rec.Open(file, nullptr));
    session(rec);
    // Has to come before the file is read back. The text expected below ends in a `dump` that the
    // session itself does not issue; the recorder adds it.
    rec.Finish();
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ScriptRecorder, WritesRunsOfEqualFramesOnceAndTheScreensPressesBeforeTheirFrame) {
    engine::FrameInput walk;
    walk.move = {0.0f, 1.0f};
    engine::FrameInput turn = walk;
    turn.look = {-12.0f, 3.5f};
    turn.fireDown = turn.fireHeld = true;
    turn.keyDown = "Left Shift";
    std::string text = Recorded([&](app::ScriptRecorder& rec) {
        // The step is written with enough digits to read back as the same double: 1/30 becomes
        // 0.03333333333333333. Frames without input are then gathered into `frames N`, those with
        // input into `input N ...`.
        rec.Start(1.0 / 30.0, 42, "Russian", "/tmp/store");
        rec.Frame({});
        rec.Frame({});
        rec.Command({"tap", "mainMenu/Play Button"});
        rec.Frame(walk);
        rec.Frame(walk);
        rec.Frame(walk);
        // A press on an immediate-mode screen belongs to the frame just recorded, and in a replay
        // it is played in the frame after its line. So it is written before that frame: the three
        // equal walks come out as `input 2`, the press, then a single `input`. A plain Command,
        // such as the tap above, follows the frames already recorded.
        rec.GuiCommand({"gui-press", "Kill Monster"});
        rec.Frame(turn);
        rec.Command({"app-pause"});
    });
    const std::string expected =
        "step 0.03333333333333333\nseed 42\nlanguage Russian\nlaunch\nframes 2\ntap \"mainMenu/Play Button\"\n"
        "input 2 move 0 1\ngui-press \"Kill Monster\"\ninput move 0 1\n"
        "input move 0 1 look -12 3.5 fire fire-down key \"Left Shift\"\napp-pause\ndump\n";
    // Guards the subtraction below: the sizes are unsigned, so a shorter text would wrap round to
    // a huge offset. Only the tail is compared, as a header of comments comes first.
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
    EXPECT_NE(text.find("# It replays to the same dumps from the same preference store"), std::string::npos);
    EXPECT_NE(text.find("(/tmp/store)"), std::string::npos);
}

TEST(ScriptRecorder, QuotesWordsSoThatTheScriptReadsThemBack) {
    // Each word is a case that plain joining with spaces could lose or change: an empty word, a
    // space, quotes, a backslash, a leading comment sign, letters outside ASCII. Reading the line
    // back ties the writer to the parser without fixing the quoted form.
    const std::vector<std::string> words = {"gui-type", "0", "", "a b", "say \"hi\"", "C:\\dir", "#1", "Поделиться"};
    app::ScriptLine line = app::TokenizeLine(app::ScriptRecorder::Line(words));
    EXPECT_TRUE(line.error.empty()) << line.error;
    EXPECT_EQ(line.words, words);
}

TEST(ScriptRecorder, ANumberReadsBackAsTheSameFloat) {
    // Fractions with no exact binary form, the most negative finite float and a very small one.
    // Too few digits written would bring back a neighbouring float, and the comparison is exact.
    for (float v : {0.1f, -3.4028235e38f, 1.0f / 3.0f, 7.5f, 1e-7f}) {
        auto back = app::ParseFinite(app::ScriptRecorder::Decimal(v));
        ASSERT_TRUE(back.has_value()) << v;
        EXPECT_EQ(static_cast<float>(*back), v);
    }
}

}  // namespace
}  // namespace hm::test
