// The command line of hundred-missions, parsed once by main().
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace hm::app {

struct AppOptions {
    bool headless = false;
    std::string scriptPath;        // "-" for standard input; empty: none
    std::filesystem::path dataDir; // empty: $XDG_DATA_HOME/hundred-missions (or ~/.local/share/...)
    std::string language;          // empty: the process locale
    std::uint64_t seed = 0;
    bool seedGiven = false;        // without --seed the app seeds from the clock
    double step = 1.0 / 60.0;      // headless fixed step, seconds
    std::string screenshotPath;    // window mode: save the first drawn frame as PNG
    int windowWidth = 1280;        // the screen's size (--screen): the window's when it opens, or the
    int windowHeight = 720;        // headless layout's
};

}  // namespace hm::app
