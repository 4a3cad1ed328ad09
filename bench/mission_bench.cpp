// The game's frame headless: a mission with 6, 20, 100 and 1,000 enemies alive (brought by the mission's
// own spawner group from its enemy template, spread over the arena, all of them real AI soldiers closing
// in on an invulnerable player); the whole of "Mission 15" (its 640 s countdown); and the steady frames
// of the main menu, the armory, the level map and the pause menu; and the window's gather pass (the scene
// turned into a render list) after a mission frame with 20 enemies and the HUD. Every case reports the
// heap allocations per frame of its measured frames (`allocs_per_frame`).
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "app/AppOptions.h"
#include "app/Runner.h"
#include "app/render/RenderList.h"
#include "engine/engine.h"
#include "mission/Cheat_Godmode.h"
#include "mission/SpawnerGroup.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "scenes/Game.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// A fresh engine (in-memory store, seed 1) with the game registered, brought to the state a script of the
// runner's language describes. False (and the benchmark skipped) when the script fails.
bool Setup(benchmark::State& state, const std::string& script) {
    static bool registered = false;
    auto& eng = hm::engine::Engine::Instance();
    if (eng.initialised()) eng.Shutdown();
    if (!registered) {
        hm::RegisterGame();
        registered = true;
    }
    hm::engine::EngineConfig cfg;
    cfg.resourceDir = HM_BENCH_RESOURCE_DIR;
    cfg.language = "English";
    cfg.seed = 1;
    eng.Init(cfg);
    static hm::app::AppOptions options;
    options.headless = true;
    options.seed = 1;
    options.seedGiven = true;
    std::ostringstream out, err;
    hm::app::ScriptRunner runner(options, out, err);
    hm::app::HeadlessFrameDriver driver;
    std::istringstream in(script);
    if (runner.Run(in, "bench", driver) != hm::app::kExitOk) {
        state.SkipWithError(err.str().c_str());
        return false;
    }
    return true;
}

// Runs the benchmark's frames and reports the allocations made in them.
void MeasureFrames(benchmark::State& state) {
    auto& eng = hm::engine::Engine::Instance();
    const long long before = hm::bench::Allocations();
    long long frames = 0;
    for (auto _ : state) {
        eng.RunFrame(kStep);
        ++frames;
    }
    const long long allocs = hm::bench::Allocations() - before;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
}

hm::SpawnerGroup* ActiveSpawner() {
    for (hm::GameObject* o : hm::RootObjects())
        if (auto* g = o->GetComponent<hm::SpawnerGroup>(); g && o->activeInHierarchy()) return g;
    return nullptr;
}

// Whether an enemy standing at `at` is clear of the walls, cover and climbing ledges (enabled or not).
bool Clear(const hm::Vec3& at) {
    for (hm::Collider* c : hm::Physics::AllColliders()) {
        if (c->isTrigger || c->shape != hm::ColliderShape::Box || c->BoundsMax().y < 0.05f) continue;
        const hm::Vec3 mn = c->BoundsMin(), mx = c->BoundsMax();
        const float dx = std::fmax(std::fmax(mn.x - at.x, 0.0f), at.x - mx.x);
        const float dz = std::fmax(std::fmax(mn.z - at.z, 0.0f), at.z - mx.z);
        if (dx * dx + dz * dz < 1.0f) return false;
    }
    return true;
}

// "Mission 15" with the invulnerability cheat on and `alive` enemies brought at once by its spawner group
// at spots on a 2 m grid over the floor (its own spots hold a few only); then a second of play.
bool MissionWithEnemies(benchmark::State& state, int alive) {
    hm::Cheat_Godmode::godmode = true;
    if (!Setup(state, "scene \"Mission 15\"\nseconds 1\n")) return false;
    hm::SpawnerGroup* group = ActiveSpawner();
    if (!group) {
        state.SkipWithError("no active spawner group");
        return false;
    }
    std::vector<hm::GameObject*> spots;
    for (float x = -39.0f; x <= 39.0f; x += 2.0f) {
        for (float z = -39.0f; z <= 39.0f; z += 2.0f) {
            const hm::Vec3 at{x, 0.0f, z};
            if (!Clear(at)) continue;
            hm::GameObject* spot = hm::CreateObject("Bench Spot", group->gameObject());
            spot->setPosition(at);
            spots.push_back(spot);
        }
    }
    group->spawnSpots = spots;
    group->killTarget = 100000;
    group->maxAlive = alive;
    group->initialWave = alive;
    group->Start();
    auto& eng = hm::engine::Engine::Instance();
    for (int i = 0; i < 60; ++i) eng.RunFrame(kStep);
    if (group->AliveCount() != alive) {
        state.SkipWithError(("enemies alive: " + std::to_string(group->AliveCount())).c_str());
        return false;
    }
    return true;
}

void BM_MissionFrame(benchmark::State& state) {
    const int alive = static_cast<int>(state.range(0));
    if (!MissionWithEnemies(state, alive)) return;
    MeasureFrames(state);
    state.counters["enemies"] = ActiveSpawner()->AliveCount();
}
BENCHMARK(BM_MissionFrame)->Arg(6)->Arg(20)->Iterations(600)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MissionFrame)->Arg(100)->Iterations(300)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MissionFrame)->Arg(1000)->Iterations(60)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// A mission frame with 20 enemies and the HUD, then the gather pass over it into a list kept from frame
// to frame, as the window does.
void BM_MissionFrameAndGather(benchmark::State& state) {
    if (!MissionWithEnemies(state, 20)) return;
    auto& eng = hm::engine::Engine::Instance();
    hm::render::RenderList list;
    for (int i = 0; i < 60; ++i) {  // the lists grow to the scene's size
        eng.RunFrame(kStep);
        hm::render::Gather(list);
    }
    const long long before = hm::bench::Allocations();
    long long frames = 0;
    for (auto _ : state) {
        eng.RunFrame(kStep);
        hm::render::Gather(list);
        benchmark::DoNotOptimize(list.meshes.data());
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(hm::bench::Allocations() - before) / static_cast<double>(frames);
    state.counters["meshes"] = static_cast<double>(list.meshes.size());
}
BENCHMARK(BM_MissionFrameAndGather)->Iterations(600)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// The whole countdown of "Mission 15" (640 s, 38,400 frames) with the cheat on and nobody at the
// controls: the enemies of its spawner group close in and fire until the time runs out.
void BM_WholeMission15(benchmark::State& state) {
    hm::Cheat_Godmode::godmode = true;
    auto& eng = hm::engine::Engine::Instance();
    long long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!Setup(state, "scene \"Mission 15\"\n")) return;
        const long long before = hm::bench::Allocations();
        state.ResumeTiming();
        for (int i = 0; i < 38400; ++i) eng.RunFrame(kStep);
        allocs = hm::bench::Allocations() - before;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / 38400.0;
}
BENCHMARK(BM_WholeMission15)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The steady frames of the menus, each after a script that opens it and lets it settle.
void SteadyFrame(benchmark::State& state, const char* script) {
    hm::Cheat_Godmode::godmode = false;
    if (!Setup(state, script)) return;
    MeasureFrames(state);
}
void BM_MainMenuFrame(benchmark::State& state) { SteadyFrame(state, "boot\nseconds 5\nseconds 1\n"); }
void BM_ArmoryFrame(benchmark::State& state) {
    SteadyFrame(state, "boot\nseconds 5\npress MainMenuManager.ShopButtonPressed\nseconds 1\n");
}
void BM_LevelMapFrame(benchmark::State& state) { SteadyFrame(state, "scene LevelMenu\nseconds 1\n"); }
void BM_PauseMenuFrame(benchmark::State& state) {
    SteadyFrame(state, "scene \"Mission 15\"\nseconds 2\npress LevelManager.PauseButtonClicked\nseconds 1\n");
}
BENCHMARK(BM_MainMenuFrame)->Iterations(600)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArmoryFrame)->Iterations(600)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelMapFrame)->Iterations(600)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PauseMenuFrame)->Iterations(600)->Repetitions(5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
