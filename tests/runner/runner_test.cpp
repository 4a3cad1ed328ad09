// The headless runner as a script author sees it: options, script errors, the script syntax, the
// preference commands, frame arithmetic, the back key, kills and determinism.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/runner_harness.h"

namespace hm::test {
namespace {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------------
// Options

struct OptionCase {
    // Passed after `--data-dir` and a fresh folder, so a row lists only what it is about.
    std::vector<std::string> args;
    std::string named;  // the option the message must name
};

class BadOption : public ::testing::TestWithParam<OptionCase> {};

// The options are judged before the script starts: standard input holds a valid `dump`, so a run
// that got going in spite of the bad option would show up in `dumps`.
TEST_P(BadOption, ExitsWithTwoNamingTheOption) {
    TempDir dir;
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin(), {"--data-dir", dir.path().string()});
    RunResult r = RunProcess(args, "dump\n");
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(GetParam().named), std::string::npos) << r.err;
    EXPECT_TRUE(r.dumps.empty()) << "nothing runs after a bad option";
}

// The steps just outside the range, 0.00009 and 1.5, stand beside words that number parsers
// commonly accept, nan and inf, which a plain range check can let through. As floats, 1e-300
// becomes 0 and 1e39 is past the largest, about 3.4e38. Rows that could fail for several reasons
// give a longer piece of the message, so that the right check has to answer.
INSTANTIATE_TEST_SUITE_P(
    Table, BadOption,
    ::testing::Values(OptionCase{{"--headless", "--script", "-", "--step", "0"}, "--step"},
                      OptionCase{{"--headless", "--script", "-", "--step", "-0.5"}, "--step"},
                      OptionCase{{"--headless", "--script", "-", "--step", "fast"}, "--step"},
                      OptionCase{{"--headless", "--script", "-", "--step", "nan"}, "--step"},
                      // A step must stay a usable float of at most a second: 0 and infinity as floats,
                      // and frames so short that a run's clocks (the kill command's 60 s) never end.
                      OptionCase{{"--headless", "--script", "-", "--step", "1e-300"}, "--step"},
                      OptionCase{{"--headless", "--script", "-", "--step", "1e39"}, "--step"},
                      OptionCase{{"--headless", "--script", "-", "--step", "0.00009"}, "--step"},
                      OptionCase{{"--headless", "--script", "-", "--step", "1.5"}, "--step"},
                      OptionCase{{"--headless", "--script", "-", "--step", "inf"}, "--step"},
                      OptionCase{{"--headless", "--script", "."}, "--script: '.' is a folder"},
                      OptionCase{{"--script", "."}, "--script: '.' is a folder"},
                      OptionCase{{"--headless", "--script", "-", "--language", "Klingon"}, "--language"},
                      OptionCase{{"--headless", "--script", "-", "--language", "english"}, "--language"},
                      OptionCase{{"--headless", "--script", "-", "--seed", "1.5"}, "--seed"},
                      OptionCase{{"--headless", "--script", "-", "--seed", "-3"}, "--seed"},
                      OptionCase{{"--headless", "--script", "-", "--seed", "twelve"}, "--seed"},
                      OptionCase{{"--headless", "--script", "-", "--frobnicate"}, "--frobnicate"},
                      // A recording is of a player's session in the window.
                      OptionCase{{"--headless", "--script", "-", "--record", "session.txt"}, "--record records a player's session"},
                      OptionCase{{"--script", "-", "--record", "session.txt"}, "--record records a player's session"},
                      OptionCase{{"--record", ""}, "--record: expected a file name"},
                      OptionCase{{"--headless", "--script", "/nonexistent/script.txt"}, "--script"},
                      OptionCase{{"--headless"}, "--script"},
                      OptionCase{{"--headless", "--script", "-", "--screenshot", "a.png"}, "--screenshot"}));

TEST(Options, HelpListsEveryOptionAndExitsZero) {
    RunResult r = RunProcess({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* opt : {"--headless", "--script", "--data-dir", "--language", "--seed", "--step", "--screenshot"})
        EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
}

// The script fails on its third line on purpose: the dump before it must still come out, and the
// message must count lines as it does for standard input, with the file's path in place of the
// word "script".
TEST(Options, ScriptFileRunsLikeStandardInput) {
    TempDir dir;
    const auto script = dir.path() / "s.txt";
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("frames 3\ndump\nbogus\n", f);
        std::fclose(f);
    }
    RunResult r = RunProcess({"--headless", "--script", script.string(), "--data-dir", (dir.path() / "d").string(),
                              "--seed", "1"});
    EXPECT_EQ(r.exitCode, 3);
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_EQ(r.dumps[0]["frame"], 3);
    // File scripts are named by their path in messages.
    EXPECT_NE(r.err.find(script.string() + ":3: unknown command 'bogus'"), std::string::npos) << r.err;
}

// A script that opens but cannot be read is a bad option too, never a silent success.
TEST(Options, AScriptThatCannotBeReadExitsWithTwo) {
    TempDir dir;
    // A Linux path: reading starts at address 0, where the process has nothing mapped, so the open
    // succeeds and the read reports an error. A reader that took this for the end of the file
    // would run an empty script and exit with 0.
    std::vector<std::string> scripts = {"/proc/self/mem"};  // opens, and every read of it fails
    if (::geteuid() != 0) {                                 // the superuser reads any file
        const auto locked = dir.path() / "locked.txt";
        std::FILE* f = std::fopen(locked.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("dump\n", f);
        std::fclose(f);
        // Taken away after the file is written and closed. The folder's own permissions stay as
        // they were, so the file can still be deleted with it.
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        scripts.push_back(locked.string());
    }
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        RunResult r = RunProcess({"--headless", "--script", script, "--data-dir", (dir.path() / "d").string()});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("hundred-missions: --script: cannot read '" + script + "'"), std::string::npos) << r.err;
    }
}

// ---------------------------------------------------------------------------------------------------
// Script errors

struct ScriptErrorCase {
    // Has no newline at its end; the test adds one and then a `dump` that must not run.
    std::string script;
    std::string message;  // "script:N: ..." (a prefix of the line printed)
};

class ScriptError : public ::testing::TestWithParam<ScriptErrorCase> {};

TEST_P(ScriptError, StopsWithThreeNamingTheLine) {
    RunResult r = RunScript(GetParam().script + "\ndump\n");
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_TRUE(r.dumps.empty()) << "the lines after the error do not run";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptError,
    ::testing::Values(
        ScriptErrorCase{"frobnicate", "script:1: unknown command 'frobnicate'"},
        ScriptErrorCase{"frames 1\n\n# a comment\nframes x", "script:4: frames: expected a whole number"},
        ScriptErrorCase{"frames", "script:1: usage: frames N"},
        ScriptErrorCase{"frames 1 2", "script:1: usage: frames N"},
        ScriptErrorCase{"seconds -1", "script:1: seconds: expected a number"},
        ScriptErrorCase{"boot\npress NoSuch.Handler", "script:2: nothing to press bound to 'NoSuch.Handler'"},
        ScriptErrorCase{"scene MainMenu\npress MainMenuManager.Quit",  // on the hidden exit panel
                        "script:2: nothing to press bound to 'MainMenuManager.Quit'"},
        ScriptErrorCase{"click NoSuch.Handler", "script:1: no button bound to 'NoSuch.Handler'"},
        ScriptErrorCase{"scene Nowhere", "script:1: unknown scene 'Nowhere'"},
        ScriptErrorCase{"scene \"Mission 1", "script:1: unclosed quote"},
        ScriptErrorCase{"scene MainMenu\nkill 1", "script:2: no live enemy to kill within 60 s (killed 0 of 1)"},
        ScriptErrorCase{"kill 0", "script:1: kill: expected a number of enemies"},
        ScriptErrorCase{"kill 1 twice", "script:1: kill: unknown word 'twice'"},
        ScriptErrorCase{"damage-player 5", "script:1: no player in the scene"},
        ScriptErrorCase{"screenshot shot.png", "script:1: screenshot needs the window mode"},
        ScriptErrorCase{"pref int Key 1.5", "script:1: pref int: expected a whole number"},
        ScriptErrorCase{"pref int Key 99999999999", "script:1: pref int: expected a whole number"},
        ScriptErrorCase{"pref float Key much", "script:1: pref float: expected a number"},
        ScriptErrorCase{"pref double Key 1", "script:1: pref: the type is int, float or string"},
        ScriptErrorCase{"language Klingon", "script:1: unknown language 'Klingon'"},
        ScriptErrorCase{"gui-press Save", "script:1: no immediate-mode button 'Save' on screen"},
        ScriptErrorCase{"gui-type 0 hello", "script:1: no immediate-mode text field 0 on screen"},
        ScriptErrorCase{"scene MainMenu\nset-value Nothing.Here 1", "script:2: no toggle, drop-down or slider bound to"},
        ScriptErrorCase{"scene MainMenu\nset-value Setting_script.mute 2", "script:2: set-value: a toggle takes 0 or 1"},
        ScriptErrorCase{"scene MainMenu\nset-value Setting_script.SetQuality 99",
                        "script:2: set-value: a drop-down of"}));

// The message's line, as printed on standard error.
std::string ErrorLine(const RunResult& r) {
    // The result stops before the newline. With no newline after the message, find gives npos, the
    // length becomes huge and substr takes the rest. Without any message it is empty, which equals
    // none of the expected texts.
    const auto at = r.err.find("script:1: ");
    return at == std::string::npos ? std::string() : r.err.substr(at, r.err.find('\n', at) - at);
}

// A message quotes at most 200 bytes of the line's word (cut between characters) and escapes control bytes.
TEST(ScriptErrorText, QuotesAShortEscapedPieceOfTheLine) {
    const std::string megabyte(1 << 20, 'x');
    // One byte, then two for each letter, so the letters start at odd offsets. The letter at byte
    // 199 also takes byte 200, and a cut after 200 bytes would split it. The quote has to end
    // after 199 bytes, which are the "a" and the 99 letters of `cut99`.
    std::string cyrillic = "a";
    for (int i = 0; i < 150; ++i) cyrillic += "Ж";  // 301 bytes: byte 200 falls inside a letter
    std::string cut99 = "a";
    for (int i = 0; i < 99; ++i) cut99 += "Ж";
    struct Case {
        std::string line, printed;
    };
    // The limit holds for the quoted word, and the count in brackets is its full size: "bogus" and
    // 195 of the x make 200 bytes out of 5 + 1048576 = 1048581. A word of exactly 200 bytes is
    // quoted whole, without dots or a count. In the row of control bytes, the "[31m" after the
    // escape byte is plain text and stays.
    const Case cases[] = {
        {"bogus" + megabyte, "script:1: unknown command '" + std::string("bogus") + std::string(195, 'x') +
                                 "...' (1048581 bytes)"},
        {"scene MainMenu " + megabyte, "script:1: usage: scene NAME"},
        {"language " + megabyte, "script:1: unknown language '" + std::string(200, 'x') + "...' (1048576 bytes)"},
        {cyrillic, "script:1: unknown command '" + cut99 + "...' (301 bytes)"},
        {"bo\x01gus\x1b[31m\x7f", "script:1: unknown command 'bo\\x01gus\\x1B[31m\\x7F'"},
        {std::string(200, 'y'), "script:1: unknown command '" + std::string(200, 'y') + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed.substr(0, 60));
        RunResult r = RunScript(c.line + "\ndump\n");
        EXPECT_EQ(r.exitCode, 3);
        // Cut to 1000 characters so that a failure does not print a megabyte; the expected lines
        // are shorter than that, so the cut cannot hide a difference.
        EXPECT_EQ(ErrorLine(r).substr(0, 1000), c.printed);
        EXPECT_LT(r.err.size(), 4000u) << "the line is not echoed whole";
    }
}

// ---------------------------------------------------------------------------------------------------
// Syntax and the preference commands

TEST(Script, CommentsAndQuotedArgumentsReachTheStore) {
    // A comment sign starts a comment outside quotes and is plain text inside them. Each backslash
    // pair here is for C++: the script itself reads \"hi\". The last preference checks that "" is
    // an argument of its own, not a missing one.
    RunResult r = RunScript(
        "# a whole-line comment\n"
        "   \n"
        "pref string \"my key\" \"two words\"   # trailing comment\n"
        "pref string quoted \"say \\\"hi\\\" # not a comment\"\n"
        "pref string empty \"\"\n"
        "dump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u);
    const json& prefs = r.Last()["prefs"];
    EXPECT_EQ(prefs["my key"], "two words");
    EXPECT_EQ(prefs["quoted"], "say \"hi\" # not a comment");
    EXPECT_EQ(prefs["empty"], "");
}

TEST(Script, AByteOrderMarkAndWindowsLineEndsAreRead) {
    // The literal is split because a C++ hex escape takes in all the hex digits that follow:
    // unsplit, the "f" of "frames" would become part of \xBF. The mark sits right before the first
    // command and would otherwise be read as part of its name.
    RunResult r = RunScript("\xEF\xBB\xBF" "frames 2\r\npref string k \"v\"\r\ndump\r\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_EQ(r.Last()["frame"], 2);
    EXPECT_EQ(r.Last()["prefs"]["k"], "v");
}

TEST(Script, PrefThenDumpRoundTripsAndPersists) {
    TempDir dir;
    RunOptions opt;
    // Naming the folder is what lets the second run find the first one's store.
    opt.dataDir = dir.path();
    RunResult first = RunScript(
        "pref int playerMoney 1234\npref float volumeMusic 0.25\npref string playerName Ana\ndump\n"
        "pref int playerMoney 77\ndump\n",
        opt);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(first.dumps.size(), 2u);
    EXPECT_EQ(first.dumps[0]["prefs"]["playerMoney"], 1234);
    // Checked apart from the value, since the JSON library holds 1234 and 1234.0 to be equal: an
    // int must not come back as a float.
    EXPECT_TRUE(first.dumps[0]["prefs"]["playerMoney"].is_number_integer());
    EXPECT_DOUBLE_EQ(first.dumps[0]["prefs"]["volumeMusic"].get<double>(), 0.25);
    EXPECT_EQ(first.dumps[0]["prefs"]["playerName"], "Ana");
    EXPECT_EQ(first.dumps[1]["prefs"]["playerMoney"], 77);

    // A second run on the same folder finds what the first one left.
    RunResult second = RunScript("dump\npref-delete-all\ndump\n", opt);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    ASSERT_EQ(second.dumps.size(), 2u);
    EXPECT_EQ(second.dumps[0]["prefs"]["playerMoney"], 77);
    EXPECT_EQ(second.dumps[0]["prefs"]["playerName"], "Ana");
    // Shows that the deletion acts on the store read from disk, not just on keys set in the same
    // run.
    EXPECT_TRUE(second.dumps[1]["prefs"].empty());
}

// ---------------------------------------------------------------------------------------------------
// Frames

struct FrameCase {
    // 0 stands for the default step, which the rows show to be a sixtieth of a second: `seconds 1`
    // takes 60 frames. It cannot be an option's value, as `--step 0` is refused.
    double step;
    std::string command;
    int frames;
};

class FrameArithmetic : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameArithmetic, RunsTheFramesCoveringTheTime) {
    RunOptions opt;
    opt.step = GetParam().step;
    // The two frames at the start make the count a difference between dumps, so a command that set
    // the frame number instead of adding to it would fail.
    RunResult r = RunScript("frames 2\ndump\n" + GetParam().command + "\ndump\n", opt);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[1]["frame"].get<int>() - r.dumps[0]["frame"].get<int>(), GetParam().frames);
}

// A time that is no whole number of steps is rounded up: 0.25 s at 0.1 s is 2.5 steps and runs 3
// frames, 0.01 s at 0.5 s runs 1. Where the division comes out even, as 0.001 by 0.0001, rounding
// error must not add an eleventh frame.
INSTANTIATE_TEST_SUITE_P(Table, FrameArithmetic,
                         ::testing::Values(FrameCase{0.0, "frames 10", 10}, FrameCase{0.0, "frames 0", 0},
                                           FrameCase{0.0, "seconds 1", 60}, FrameCase{0.0, "seconds 0", 0},
                                           FrameCase{0.1, "seconds 0.5", 5}, FrameCase{0.1, "seconds 0.25", 3},
                                           FrameCase{0.02, "seconds 1", 50}, FrameCase{0.5, "seconds 0.01", 1},
                                           FrameCase{1.0, "seconds 2", 2}, FrameCase{0.0001, "seconds 0.001", 10}));

// The key toggles the exit panel, so a key seen again would flip it back. Three further frames is
// an odd number on purpose: three more flips would leave the panel hidden, while an even number
// would bring it back and pass.
TEST(Script, BackKeyReachesTheNextFrameOnly) {
    RunResult r = RunScript("scene MainMenu\nback\ndump\nframes 1\ndump\nframes 3\ndump\nback\nframes 1\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u);
    auto exitShown = [&](int i) { return FindObject(r.dumps[i], "ExitPanel")["active"].get<bool>(); };
    EXPECT_FALSE(exitShown(0)) << "no frame has run since `back`";
    EXPECT_TRUE(exitShown(1)) << "the next frame saw the key go down";
    EXPECT_TRUE(exitShown(2)) << "later frames do not see it again";
    EXPECT_FALSE(exitShown(3)) << "a second press hides the exit panel again";
}

// The level in force and the saved preference must both change, which shows that the drop-down's
// handler ran and not just that its number was set.
TEST(Script, SetValueGoesThroughTheWidgetsSetter) {
    RunResult r = RunScript("scene MainMenu\nset-value Setting_script.SetQuality 1\nframes 1\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.Last()["qualityLevel"], 1);
    EXPECT_EQ(r.Last()["prefs"]["SelectedQuality"], 1);
}

TEST(Script, DumpedValueIsTheWidgetsNotItsBackground) {
    // The settings drop-downs and toggle sit on a background image; the dump shows their own value.
    RunResult r = RunScript("scene MainMenu\nset-value Setting_script.SetQuality 3\nframes 1\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The widget is found by its handler, not by its path. Without this flag, a dump that no
    // longer lists the handler would pass with nothing compared.
    bool found = false;
    for (const json& o : r.Last()["objects"]) {
        if (!o.contains("handlers")) continue;
        for (const json& h : o["handlers"])
            if (h == "Setting_script.SetQuality") {
                EXPECT_EQ(o["value"], 3) << o.dump();
                found = true;
            }
    }
    EXPECT_TRUE(found) << "no widget bound to Setting_script.SetQuality in the dump";
}

TEST(Script, QuittingTheAppEndsTheScript) {
    // `click` reaches the button on the hidden exit panel, where `press` is refused, as the script
    // error table shows. Quitting is a normal end: exit code 0, and the commands after it do not
    // run.
    RunResult r = RunScript("scene MainMenu\nclick MainMenuManager.Quit\nframes 5\ndump\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.dumps.empty());
}

// Covers both kinds of scene: a mission fills the `mission` part of the dump, while Level1 leaves
// it and `player` null. The 5 in randomEnimes is also the number of kills that wins this mission
// in EnoughKillsWinTheMission.
TEST(Script, SceneThroughTheLevelServiceSetsTheLevelName) {
    RunResult r = RunScript("scene \"Mission 1\"\ndump\nscene Level1\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["scene"], "Mission 1");
    EXPECT_EQ(r.dumps[0]["level"], "Mission 1");
    EXPECT_FALSE(r.dumps[0]["mission"].is_null());
    EXPECT_EQ(r.dumps[0]["mission"]["randomEnimes"], 5);
    EXPECT_EQ(r.dumps[0]["mission"]["spawnerGroup"], 0);
    EXPECT_EQ(r.dumps[1]["scene"], "Level1");
    EXPECT_TRUE(r.dumps[1]["mission"].is_null());
    EXPECT_TRUE(r.dumps[1]["player"].is_null());
}

TEST(Script, AppPauseReachesTheGameAtOnce) {
    // No frame runs between `app-pause` and its dump, so the menu and the stopped clock must come
    // from the command itself. The two frames after `app-resume` give the game time to close the
    // menu, if it were going to.
    RunResult r = RunScript("scene \"Mission 1\"\ndump\napp-pause\ndump\napp-resume\nframes 2\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u);
    EXPECT_FALSE(FindObject(r.dumps[0], "PauseMenu")["active"].get<bool>());
    EXPECT_TRUE(FindObject(r.dumps[1], "PauseMenu")["active"].get<bool>()) << "the mission pauses itself";
    EXPECT_EQ(r.dumps[1]["timeScale"], 0.0);
    EXPECT_TRUE(FindObject(r.dumps[2], "PauseMenu")["active"].get<bool>()) << "resuming the app leaves the menu up";
}

TEST(Script, DumpLogHoldsWhatWasLoggedSinceThePreviousDump) {
    // No frame runs between the two dumps, so nothing new can be logged and the second log must be
    // empty.
    RunResult r = RunScript("scene MainMenu\ndump\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_FALSE(r.dumps[0]["log"].empty());
    EXPECT_TRUE(r.dumps[1]["log"].empty());
}

TEST(Script, LanguageCommandChoosesTheTableBeforeTheFirstLookup) {
    // `language` comes before the first scene, as the scene's texts are what cause a table to be
    // loaded.
    RunResult r = RunScript("language Russian\nscene MainMenu\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.Logged("LoadLanguage: Russian")) << r.err;
}

// ---------------------------------------------------------------------------------------------------
// Immediate-mode screens

TEST(Gui, TypingAndPressingReachTheNextFramesDrawing) {
    // The two commands only queue their input: the second dump, with no frame since, has nothing
    // saved. One frame then plays both in the order given, so Save already sees the typed name.
    // The frame after that draws the field with its new text.
    RunResult r = RunScript(
        "scene Level1\ndump\ngui-type 0 \"Ana Lee\"\ngui-press Save\ndump\nframes 1\ndump\nframes 1\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u);
    const json& gui = r.dumps[0]["gui"];
    // A list holding one pair whose first part is a string becomes an object, so this looks for
    // the entry {"button": "Save"}.
    EXPECT_NE(std::find(gui.begin(), gui.end(), json{{"button", "Save"}}), gui.end()) << gui.dump();
    EXPECT_NE(std::find(gui.begin(), gui.end(), json{{"label", "Stats"}}), gui.end()) << gui.dump();
    EXPECT_FALSE(r.dumps[1]["prefs"].contains("playerName")) << "nothing is played before the next frame";
    EXPECT_EQ(r.dumps[2]["variables"]["playerName"], "Ana Lee");
    EXPECT_EQ(r.dumps[2]["prefs"]["playerName"], "Ana Lee") << "typed, then saved in the same frame";
    const json& later = r.dumps[3]["gui"];
    EXPECT_NE(std::find(later.begin(), later.end(), json{{"field", "Ana Lee"}}), later.end()) << later.dump();
}

TEST(Gui, TypingIntoTwoFieldsBeforeOneFrameReachesBoth) {
    // Fields are numbered by their place on the screen, from 0. Both texts wait for the same
    // frame, so a queue with room for one would lose the 7 or the name.
    RunResult r = RunScript("scene Level2\ngui-type 0 7\ngui-type 1 Mira\nframes 1\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json& gui = r.Last()["gui"];
    EXPECT_NE(std::find(gui.begin(), gui.end(), json{{"field", "7"}}), gui.end()) << gui.dump();
    EXPECT_EQ(r.Last()["variables"]["playerName"], "Mira");
}

TEST(Gui, OnePressReachesOneFrame) {
    // The store is emptied after the frame that saved. If the press were still held in any of the
    // next three frames, it would save again and the preferences would not be empty.
    RunResult r = RunScript("scene Level1\ngui-press Save\nframes 1\npref-delete-all\nframes 3\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.Last()["prefs"].empty()) << "the press saved once, in the first frame only";
}

// ---------------------------------------------------------------------------------------------------
// Kills

struct KillCase {
    // What follows `kill` in the script: a count, then words for where and how the hit lands.
    std::string words;
    int kills;
    int headShots;
};

class Kill : public ::testing::TestWithParam<KillCase> {};

TEST_P(Kill, CountsAsTheGameCountsAHit) {
    RunResult r = RunScript("scene \"Mission 1\"\ndump\nkill " + GetParam().words + "\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    const json& before = r.dumps[0];
    const json& after = r.dumps[1];
    EXPECT_EQ(after["statics"]["LevelManager.EnimesToKill"], GetParam().kills);
    EXPECT_EQ(after["statics"]["LevelManager.HeadShots"], GetParam().headShots);
    EXPECT_EQ(after["enemies"]["dead"], GetParam().kills);
    // The reward for a kill lies between 30 and 70, so the sum is checked as a range: two kills
    // bring 60 to 140. Taking the difference leaves out the money the player started with.
    int gained = after["variables"]["playerMoney"].get<int>() - before["variables"]["playerMoney"].get<int>();
    EXPECT_GE(gained, 30 * GetParam().kills);
    EXPECT_LE(gained, 70 * GetParam().kills);
}

// A hit on the head counts as a head shot only without a further word: with `explosion` or `other`
// the enemy dies but HeadShots stays at 0.
INSTANTIATE_TEST_SUITE_P(Table, Kill,
                         ::testing::Values(KillCase{"1", 1, 0}, KillCase{"1 head", 1, 1},
                                           KillCase{"1 head explosion", 1, 0}, KillCase{"1 head other", 1, 0},
                                           KillCase{"1 other", 1, 0}, KillCase{"2 head", 2, 2},
                                           // more than are alive at once: the runner waits for arrivals
                                           KillCase{"5", 5, 0}));

TEST(Kill, EnoughKillsWinTheMission) {
    // Five is the mission's whole target. The two seconds after the last kill leave time for the
    // won menu to come up and stop the clock.
    RunResult r = RunScript("scene \"Mission 1\"\nkill 5\nseconds 2\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json& d = r.Last();
    EXPECT_TRUE(FindObject(d, "WonMenu")["active"].get<bool>());
    EXPECT_EQ(d["timeScale"], 0.0);
    EXPECT_TRUE(d["levels"]["Mission 1"]["completed"].get<bool>());
    EXPECT_TRUE(d["levels"]["Mission 1"]["star_3"].get<bool>());
}

TEST(Script, DamagePlayerGoesThroughTheKit) {
    // 30 points off leave 70, so the player starts with 100. The second hit is far more than what
    // is left, and the result must stop at 0, not go to -430. The three seconds let the lost menu
    // appear.
    RunResult r = RunScript("scene \"Mission 1\"\ndamage-player 30\ndump\ndamage-player 500\nseconds 3\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_FLOAT_EQ(r.dumps[0]["player"]["hitPoints"].get<float>(), 70.0f);
    EXPECT_FLOAT_EQ(r.dumps[1]["player"]["hitPoints"].get<float>(), 0.0f);
    EXPECT_TRUE(FindObject(r.dumps[1], "LoseMenu")["active"].get<bool>()) << "the player's death shows the lost menu";
}

// ---------------------------------------------------------------------------------------------------
// Determinism

TEST(Determinism, SameSeedStepAndScriptGiveTheSameDumps) {
    const std::string script =
        "boot\nseconds 5\ndump\nscene \"Mission 7\"\nseconds 3\nkill 3\ndump\nseconds 4\nkill 2 head\ndump\n";
    TempDir dir;
    RunOptions opt;
    opt.dataDir = dir.path() / "store";
    opt.seed = 42;
    RunResult a = RunScript(script, opt);
    // The first run leaves its preferences in the store, and the second would start from them. The
    // folder is emptied but keeps its path, because the dumped log names it and a new path would
    // make equal runs differ.
    std::filesystem::remove_all(opt.dataDir);
    RunResult b = RunScript(script, opt);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    ASSERT_EQ(a.dumps.size(), 3u);
    ASSERT_EQ(a.dumps.size(), b.dumps.size());
    for (std::size_t i = 0; i < a.dumps.size(); ++i) EXPECT_EQ(a.dumps[i], b.dumps[i]) << "dump " << i;
    // Stricter than comparing the parsed dumps: the printed text must match byte for byte,
    // including the order of keys and the form of numbers.
    EXPECT_EQ(a.out, b.out);
}

}  // namespace
}  // namespace hm::test

namespace hm::test {
namespace {

// The frame count is far more than a second can cover, so the harness has to step in. Its -2
// cannot be mistaken for the runner's own codes, 2 for options and 3 for script errors, and the
// note in `err` says who ended the run.
TEST(Harness, KillsARunThatOutlivesItsTimeout) {
    RunOptions opt;
    opt.timeoutSeconds = 1.0;
    RunResult r = RunScript("frames 100000000\ndump\n", opt);
    EXPECT_EQ(r.exitCode, -2);
    EXPECT_NE(r.err.find("[harness] the run was killed"), std::string::npos);
    EXPECT_TRUE(r.dumps.empty());
}

}  // namespace
}  // namespace hm::test
