// The every-frame save of the main menu and the mission controller: SavedVariables::SaveVariables() of
// unchanged values (16 preference writes), followed by the frame loop's MaybeFlush. Reports heap
// allocations per iteration and the preference-store transactions written during the run (expected: 0).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "alloc_counter.h"
#include "engine/engine.h"
#include "engine/pref_store.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"

namespace {

namespace fs = std::filesystem;

struct BenchEngine {
    fs::path dir;
    BenchEngine() {
        std::string tmpl = (fs::temp_directory_path() / "hm-prefs-bench-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        hm::engine::EngineConfig cfg;
        cfg.dataDir = dir;
        cfg.resourceDir = HM_BENCH_RESOURCE_DIR;
        hm::engine::Engine::Instance().Init(cfg);
    }
    ~BenchEngine() {
        hm::engine::Engine::Instance().Shutdown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Runs `frame` (a save followed by the frame loop's MaybeFlush) once per iteration and reports the heap
// allocations per iteration, the store transactions written and the values changed during the run.
template <class Frame>
void MeasureFrames(benchmark::State& state, Frame frame) {
    auto& prefs = hm::engine::Engine::Instance().Prefs();
    prefs.Flush();
    const auto flushesBefore = prefs.flushCount();
    const auto changesBefore = prefs.changeCount();
    const long long allocsBefore = hm::bench::Allocations();
    for (auto _ : state) {
        frame();
        prefs.MaybeFlush();
    }
    const long long allocs = hm::bench::Allocations() - allocsBefore;
    prefs.Flush();
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    state.counters["transactions"] = static_cast<double>(prefs.flushCount() - flushesBefore);
    state.counters["changes"] = static_cast<double>(prefs.changeCount() - changesBefore);
}

void BM_SaveVariablesUnchanged(benchmark::State& state) {
    BenchEngine env;
    hm::Variables::playerName = "A name longer than the small-string buffer of std::string";
    hm::SavedVariables::SaveVariables();
    MeasureFrames(state, [] { hm::SavedVariables::SaveVariables(); });
}
BENCHMARK(BM_SaveVariablesUnchanged);

// The same save into a save slot (keys built in place with the slot number).
void BM_SaveVariablesSlotUnchanged(benchmark::State& state) {
    BenchEngine env;
    hm::SavedVariables::SaveVariables(-123);
    MeasureFrames(state, [] { hm::SavedVariables::SaveVariables(-123); });
}
BENCHMARK(BM_SaveVariablesSlotUnchanged);

// For contrast: one field changes every frame (money ticking up), so the store has a dirty key to hand
// to its writer thread at most four times a second.
void BM_SaveVariablesOneFieldChanging(benchmark::State& state) {
    BenchEngine env;
    hm::SavedVariables::SaveVariables();
    MeasureFrames(state, [] {
        ++hm::Variables::playerMoney;
        hm::SavedVariables::SaveVariables();
    });
}
BENCHMARK(BM_SaveVariablesOneFieldChanging);

}  // namespace

BENCHMARK_MAIN();
