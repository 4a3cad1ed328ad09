// Frame time of the window mode in a mission with 20 enemies, in a window of 1280x720 or the size given,
// at a graphics quality level (`bench_desktop_frame_bench [FRAMES] [WIDTHxHEIGHT] [QUALITY]`, 0 Very Low
// to 5 Ultra; without it 2, the first run's choice). Run it under a display at least that large (for
// example `xvfb-run -a -s "-screen 0 1920x1080x24" build-test/bench_desktop_frame_bench 600 1920x1080`);
// it prints the median and 90th percentile of the window's frame time (one engine frame plus its
// drawing) and the world's draw calls and triangles a frame.
//
// The scene is "Mission 15" (the twenty-kill mission): its spawner group brings six soldiers and fourteen
// more are placed around the arena at the start, so twenty enemies are alive, walking and shooting (each
// shot with its flash, tracer and impact) while the frames are measured, and a grenade's explosion goes off
// ten metres ahead of the player every second, so one is always on screen. The player is made
// invulnerable so that the death fade never hides the world.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppOptions.h"
#include "app/desktop/Desktop.h"
#include "engine/engine.h"
#include "mission/Cheat_Godmode.h"
#include "platform/effects.h"
#include "platform/device.h"
#include "platform/fpskit.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "scenes/Game.h"
#include "scenes/MissionScene.h"

namespace {

// Sets off an explosion ten metres ahead of the main camera every second of game time.
class ExplosionAhead : public hm::Component {
public:
    void Update() override {
        if (hm::Time::time() < next_) return;
        next_ = hm::Time::time() + 1.0;
        const hm::GameObject* cam = hm::MainCamera();
        if (!cam) return;
        const hm::Vec3 ahead = hm::Vec3{cam->forward().x, 0.0f, cam->forward().z}.Normalized() * 10.0f;
        hm::effects::Explosion(hm::Vec3{cam->position().x + ahead.x, 0.0f, cam->position().z + ahead.z}, 6.0f);
    }

private:
    double next_ = 0.0;
};

}  // namespace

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
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "hm-desktop-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    RegisterGame();
    Cheat_Godmode::godmode = true;
    SceneManager::Register("Bench Mission 20", [] {
        BuildMissionScene("Mission 15");
        CreateObject("Bench Explosions")->AddComponent<ExplosionAhead>();
        const ObjectTemplate* soldier = Resources::LoadTemplate("Enemy Soldier");
        if (!soldier) return;
        for (int i = 0; i < 14; ++i) {
            float x = -30.0f + 60.0f * static_cast<float>(i % 5) / 4.0f;
            float z = 12.0f + 6.0f * static_cast<float>(i / 5);
            Instantiate(*soldier, Vec3{x, 0.0f, z}, Vec3{0.0f, 180.0f, 0.0f});
        }
    });

    // The look settings the first run would store, so the scene plays as it does for a player.
    std::ofstream(dir / "bench.txt") << "pref float SensitivityValue 3\n"
                                        "pref float SmoothnessValue 0.3\n"
                                        "scene \"Bench Mission 20\"\n"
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
    Device::setQualityLevel(quality);
    int rc = desktop::RunDesktop(options);
    engine.Shutdown();
    return rc;
}
