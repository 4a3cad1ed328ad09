// The runner's costs in a running mission: one `dump` (state gathered and printed as a JSON line), and
// one frame of the mission with the bot thinking before it.
#include <benchmark/benchmark.h>

#include <string>

#include "app/Autoplay.h"
#include "app/StateDump.h"
#include "engine/engine.h"
#include "platform/levels.h"
#include "platform/prefs.h"
#include "scenes/Game.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

void StartMission(const char* name) {
    static bool registered = false;
    auto& eng = hm::engine::Engine::Instance();
    if (eng.initialised()) eng.Shutdown();
    hm::engine::EngineConfig cfg;  // in-memory store
    cfg.resourceDir = HM_BENCH_RESOURCE_DIR;
    cfg.language = "English";
    cfg.seed = 1;
    if (!registered) {
        hm::RegisterGame();
        registered = true;
    }
    eng.Init(cfg);
    // The look settings a first run stores, so that the bot can turn.
    hm::PlayerPrefs::SetFloat("SensitivityValue", 3.0f);
    hm::PlayerPrefs::SetFloat("SmoothnessValue", 0.3f);
    hm::LevelService::LoadLevel(name);
    for (int i = 0; i < 30; ++i) eng.RunFrame(kStep);  // switch, starts, loadout, first enemies
}

void BM_DumpInMission(benchmark::State& state) {
    StartMission("Mission 15");
    hm::app::StateDumper dumper;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string line = dumper.Dump(nullptr).dump();
        bytes = line.size();
        benchmark::DoNotOptimize(line.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DumpInMission)->Unit(benchmark::kMicrosecond);

void BM_AutoplayFrame(benchmark::State& state) {
    StartMission("Mission 15");
    auto& eng = hm::engine::Engine::Instance();
    hm::app::Autoplayer bot;
    int restarts = 0;
    for (auto _ : state) {
        if (hm::app::Autoplayer::MissionOver()) {
            state.PauseTiming();
            StartMission("Mission 15");
            bot = hm::app::Autoplayer{};
            ++restarts;
            state.ResumeTiming();
        }
        eng.SetFrameInput(bot.Think());
        eng.RunFrame(kStep);
    }
    state.counters["restarts"] = restarts;
}
BENCHMARK(BM_AutoplayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
