// Frame time of the window mode in a mission with 20 enemies, in a window of 1280x720 or the size given
// (`bench_desktop_frame_bench [FRAMES] [WIDTHxHEIGHT]`). Run it under a display at least that large (for
// example `xvfb-run -a -s "-screen 0 1920x1080x24" build-test/bench_desktop_frame_bench 600 1920x1080`);
// it prints the median and 90th percentile of the window's frame time (one engine frame plus its
// drawing) and the world's draw calls and triangles a frame.
//
// The scene is the one the page measures too (app/FrameBenchScene.h): twenty enemies alive, walking and
// shooting, and the player invulnerable.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppOptions.h"
#include "app/FrameBenchScene.h"
#include "app/desktop/Desktop.h"
#include "engine/engine.h"
#include "scenes/Game.h"

int main(int argc, char** argv) {
    using namespace hm;
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    int width = 1280, height = 720;
    if (argc > 2 && (std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || width < 320 || height < 180)) {
        std::fprintf(stderr, "bench_desktop_frame_bench: the window size must read WIDTHxHEIGHT (at least 320x180)\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "hm-desktop-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    RegisterGame();
    app::RegisterFrameBenchScene();

    // The look settings the first run would store, so the scene plays as it does for a player.
    std::ofstream(dir / "bench.txt") << "pref float SensitivityValue 3\n"
                                        "pref float SmoothnessValue 0.3\n"
                                        "scene \""
                                     << app::kFrameBenchScene << "\"\n"
                                        "frames "
                                     << frames << "\ndump\n";
    setenv("HM_FRAME_STATS", std::to_string(frames - 60 > 0 ? frames - 60 : frames).c_str(), 1);

    app::AppOptions options;
    options.scriptPath = (dir / "bench.txt").string();
    options.dataDir = dir / "data";
    options.language = "English";
    options.seed = 1;
    options.seedGiven = true;
    options.windowWidth = width;
    options.windowHeight = height;

    auto& engine = engine::Engine::Instance();
    engine::EngineConfig config;
    config.dataDir = options.dataDir;
    config.resourceDir = HM_BENCH_RESOURCE_DIR;
    config.language = options.language;
    config.seed = options.seed;
    config.headless = false;
    engine.Init(config);
    int rc = desktop::RunDesktop(options);
    engine.Shutdown();
    return rc;
}
