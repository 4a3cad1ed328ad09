// hundred-missions: the game in a window, or headless driven by a script.
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>

#include "app/AppOptions.h"
#include "app/CommandLine.h"
#include "app/Runner.h"
#include "engine/engine.h"
#include "scenes/Game.h"
#ifdef HM_HAVE_DESKTOP
#include "app/desktop/Desktop.h"
#endif
#ifdef HM_HAVE_WEB
#include "app/web/WebApp.h"
#endif

namespace {

// The switch has no default, so the return after it answers for a value outside the three levels,
// which is tagged as info.
const char* LevelPrefix(hm::LogLevel level) {
    switch (level) {
        case hm::LogLevel::Info: return "[info] ";
        case hm::LogLevel::Warning: return "[warning] ";
        case hm::LogLevel::Error: return "[error] ";
    }
    return "[info] ";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace hm;
    app::AppOptions options;
    // A result here ends the process with that exit code before the engine is touched, so no
    // Shutdown is due.
    if (auto exit = app::ParseCommandLine(argc, argv, options, std::cout, std::cerr)) return *exit;

    // Only a run without a seed takes one from the clock; a given seed reaches the engine
    // unchanged.
    if (!options.seedGiven) {
        options.seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    }

    auto& engine = engine::Engine::Instance();
    // Set before Init, so what Init logs goes through it too. It writes to stderr, which leaves
    // stdout to the script runner.
    engine.SetLogSink([](const engine::LogRecord& r) {
        std::cerr << LevelPrefix(r.level) << r.text << "\n";
    });

    RegisterGame();

    engine::EngineConfig config;
    config.dataDir = options.dataDir;
    config.resourceDir = app::FindResourceDir();  // empty: the engine's built-in default
    config.language = options.language;
    config.seed = options.seed;
    config.headless = options.headless;
    engine.Init(config);

    int rc = app::kExitOk;
    // A script without headless mode goes to the window when a desktop is built in; otherwise it
    // falls through to the headless runner below.
    if (options.headless || !options.scriptPath.empty()) {
#ifdef HM_HAVE_DESKTOP
        if (!options.headless) {
            rc = desktop::RunDesktop(options);
            engine.Shutdown();
            return rc;
        }
#endif
        app::ScriptRunner runner(options, std::cout, std::cerr);
        app::HeadlessFrameDriver driver;
        if (options.scriptPath == "-") {
            rc = runner.Run(std::cin, "script", driver);
        } else {
            std::ifstream file(options.scriptPath);
            if (!file) {
                std::cerr << "hundred-missions: --script: cannot read '" << options.scriptPath << "'\n";
                // The code is stored rather than returned, so an unreadable script still reaches
                // Shutdown.
                rc = app::kExitBadOption;
            } else {
                rc = runner.Run(file, options.scriptPath, driver);
            }
        }
    } else {
#if defined(HM_HAVE_WEB)
        // The web branch is tested first, so it wins if both macros are defined; rc stays kExitOk
        // there.
        web::RunWebApp(options);
#elif defined(HM_HAVE_DESKTOP)
        rc = desktop::RunDesktop(options);
#else
        std::cerr << "hundred-missions: this build has no window mode; run with --headless --script FILE\n";
        rc = app::kExitBadOption;
#endif
    }

    engine.Shutdown();
    return rc;
}
