// The command line of hundred-missions, parsed once by main().
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace hm::app {

// The shortest and longest frame step (--step, the script's `step`): the clocks of a run (the kill
// command's 60 s, the frame budgets) count in frames of this length, so it must stay a usable float.
inline constexpr double kMinStep = 1e-4;
inline constexpr double kMaxStep = 1.0;

struct AppOptions {
    bool headless = false;
    std::string scriptPath;        // "-" for standard input; empty: none
    std::filesystem::path dataDir; // empty: $XDG_DATA_HOME/hundred-missions (or ~/.local/share/...)
    std::string language;          // empty: the process locale
    std::uint64_t seed = 0;
    bool seedGiven = false;        // without --seed the app seeds from the clock
    double step = 1.0 / 60.0;      // headless fixed step, seconds
    std::string screenshotPath;    // window mode: save the first drawn frame as PNG
    std::filesystem::path recordPath;  // window mode: write the player's session as a script
    int windowWidth = 1280;        // the screen's size (--screen): the window's when it opens, or the
    int windowHeight = 720;        // headless layout's
};

}  // namespace hm::app
