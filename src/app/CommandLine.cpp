/*
 * Turns argv into AppOptions in two stages: CLI11 sorts the arguments into one flag and a set of
 * plain strings, then each string is checked here and copied into its field once it passes. The
 * first failed check ends the work with an exit code, and fields handled before it may already be
 * written, so the options count only when nothing is returned. The two folder finders report
 * failure as an empty path; the data folder one supplies the default when --data-dir is absent.
 */
#include "app/CommandLine.h"

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>

#include <CLI/CLI.hpp>

#include "app/Runner.h"
#include "app/ScriptSyntax.h"
#include "platform/device.h"

namespace hm::app {

namespace fs = std::filesystem;

std::filesystem::path DefaultDataDir() {
    // An unset, empty or relative value falls through to HOME: XDG_DATA_HOME=data is ignored. The
    // path is only put together here, not created.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "hundred-missions";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "hundred-missions";
    return {};
}

std::filesystem::path FindResourceDir() {
    // The error_code overloads turn a failed lookup into an empty result instead of an exception.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    // Two steps up from the executable: /opt/hm/bin/game gives /opt/hm/resources. The Localisation
    // subfolder must be there too, so an unrelated folder named resources is not taken.
    fs::path candidate = exe.parent_path().parent_path() / "resources";
    if (fs::is_directory(candidate / "Localisation", ec)) return candidate;
    return {};
}

std::optional<int> ParseCommandLine(int argc, const char* const* argv, AppOptions& options, std::ostream& out,
                                    std::ostream& err) {
    CLI::App app{"Hundred Missions: a first-person shooter of one hundred timed missions.", "hundred-missions"};
    // Numbers arrive as text too, so the Parse functions below decide what is valid and a message
    // can quote exactly what was typed.
    std::string script, dataDir, language, seed, step, screenshot, record, screen;
    app.add_flag("--headless", options.headless, "Run without a window, at a fixed step, driven by --script");
    app.add_option("--script", script, "Script of runner commands to execute (- for standard input)");
    app.add_option("--data-dir", dataDir, "Folder of the preference store (default: $XDG_DATA_HOME/hundred-missions)");
    app.add_option("--language", language, "The device's system language (English, Russian, ...)");
    app.add_option("--seed", seed, "Seed of the random source (default: from the clock)");
    app.add_option("--step", step, "Fixed frame step in seconds for headless runs (default 1/60)");
    app.add_option("--screenshot", screenshot, "Window mode: save the first drawn frame as PNG");
    app.add_option("--record", record, "Window mode: write the session as a script that --script replays");
    app.add_option("--screen", screen, "Screen size WxH in pixels: the window's, or the headless layout's (default 1280x720)");

    // CallForHelp derives from ParseError, so its handler must come first; the other way round
    // --help would end with kExitBadOption.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        out << app.help();
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        err << "hundred-missions: " << e.what() << "\n" << "Run with --help for the options.\n";
        return kExitBadOption;
    }

    auto bad = [&](const std::string& msg) {
        err << "hundred-missions: " << msg << "\n";
        return std::optional<int>{kExitBadOption};
    };

    // count() tells an option given with an empty value, which is an error, from one not given at
    // all.
    if (app.count("--script")) {
        if (script.empty()) return bad("--script: expected a file name or -");
        if (script != "-") {
            std::error_code ec;
            // On Linux a folder can be opened for reading, so the probe below would not catch one.
            if (fs::is_directory(script, ec)) return bad("--script: '" + script + "' is a folder, not a script file");
            std::ifstream probe(script);
            if (!probe) return bad("--script: cannot read '" + script + "'");
        }
        options.scriptPath = script;
    }
    if (app.count("--data-dir")) {
        if (dataDir.empty()) return bad("--data-dir: expected a folder");
        options.dataDir = dataDir;
    } else {
        options.dataDir = DefaultDataDir();
        if (options.dataDir.empty()) return bad("no data folder: set HOME or XDG_DATA_HOME, or give --data-dir");
    }
    if (app.count("--language")) {
        SystemLanguage lang = SystemLanguageFromName(language);
        // The name must survive the trip to the enum and back unchanged, so a spelling that
        // differs from the table's own is refused.
        if (language.empty() || SystemLanguageName(lang) != language)
            return bad("--language: unknown language '" + language + "' (use a name such as English or Russian)");
        options.language = language;
    }
    if (app.count("--seed")) {
        auto v = ParseUnsigned(seed);
        if (!v) return bad("--seed: expected a whole number of 0 or more, got '" + seed + "'");
        options.seed = *v;
        // Keeps an explicit --seed 0 apart from no seed, as the field is 0 by default.
        options.seedGiven = true;
    }
    if (app.count("--step")) {
        // A frame of a tenth of a millisecond up to a second: the clocks of a run (the kill command's 60 s, the
        // frame budgets) count in frames of this length, so it must stay a usable float.
        auto v = ParseFinite(step);
        // Both limits are themselves allowed. The message spells them out by hand, so it must
        // change along with the constants.
        if (!v || *v < kMinStep || *v > kMaxStep)
            return bad("--step: expected a number of seconds from 0.0001 to 1, got '" + step + "'");
        options.step = *v;
    }
    if (app.count("--screen")) {
        // 1280x720 splits at index 4 into 1280 and 720. Without an x both halves stay empty and
        // the check fails; a second x stays in the height's text.
        const auto x = screen.find('x');
        auto w = x == std::string::npos ? std::nullopt : ParseInt(std::string_view(screen).substr(0, x));
        auto h = x == std::string::npos ? std::nullopt : ParseInt(std::string_view(screen).substr(x + 1));
        if (!w || !h || !ValidScreenSize(*w, *h))
            return bad("--screen: expected WIDTHxHEIGHT in pixels, each from " + std::to_string(kMinScreenSide) +
                       " to " + std::to_string(kMaxScreenSide) + ", got '" + screen + "'");
        options.windowWidth = static_cast<int>(*w);
        options.windowHeight = static_cast<int>(*h);
    }
    if (app.count("--screenshot")) {
        if (screenshot.empty()) return bad("--screenshot: expected a file name");
        if (options.headless) return bad("--screenshot needs the window mode (drop --headless)");
        options.screenshotPath = screenshot;
    }
    if (app.count("--record")) {
        if (record.empty()) return bad("--record: expected a file name");
        // Reads scriptPath, so this block must stay after the one that handles --script.
        if (options.headless || !options.scriptPath.empty())
            return bad("--record records a player's session in the window (drop --headless and --script)");
        options.recordPath = record;
    }
    // Checked one way only: a script without --headless is accepted.
    if (options.headless && options.scriptPath.empty()) return bad("--headless needs --script FILE (or - for standard input)");
    return std::nullopt;
}

}  // namespace hm::app
