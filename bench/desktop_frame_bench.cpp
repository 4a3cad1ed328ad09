// Frame time of the window mode in a mission with 20 enemies, in a window of 1280x720 or the size given,
// at a graphics quality level (`bench_desktop_frame_bench [FRAMES] [WIDTHxHEIGHT] [QUALITY] [PNG]`, 0 Very
// Low to 5 Ultra; without it 2, the first run's choice). Run it under a display at least that large (for
// example `xvfb-run -a -s "-screen 0 1920x1080x24" build-test/bench_desktop_frame_bench 600 1920x1080`);
// it prints the median and 90th percentile of the window's frame time (one engine frame plus its
// drawing) and the world's draw calls and triangles a frame. With a PNG file it also saves the last
// frame there (the same game time in every run, so two builds' pictures can be set side by side).
//
// The scene is the one the page measures too (app/FrameBenchScene.h): twenty enemies alive, walking and
// shooting, a grenade's explosion on screen every second, and the player invulnerable.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppOptions.h"
#include "app/FrameBenchScene.h"
#include "app/desktop/Desktop.h"
#include "engine/engine.h"
#include "platform/device.h"
#include "scenes/Game.h"

int main(int argc, char** argv) {
    using namespace hm;
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    int width = 1280, height = 720;
    if (argc > 2 && (std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || width < 320 || height < 180)) {
        std::fprintf(stderr, "bench_desktop_frame_bench: the window size must read WIDTHxHEIGHT (at least 320x180)\n");
        return 2;
    }
    const int quality = argc > 3 ? std::atoi(argv[3]) : 2;
    if (argc > 3 && (quality < 0 || quality > 5 || std::string(argv[3]) != std::to_string(quality))) {
        std::fprintf(stderr, "bench_desktop_frame_bench: the quality must be a level from 0 to 5\n");
        return 2;
    }
    const std::string picture = argc > 4 ? std::filesystem::absolute(argv[4]).string() : std::string();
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
                                     << frames << "\n"
                                     << (picture.empty() ? "" : "screenshot \"" + picture + "\"\n") << "dump\n";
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
    Device::setQualityLevel(quality);
    int rc = desktop::RunDesktop(options);
    engine.Shutdown();
    return rc;
}
