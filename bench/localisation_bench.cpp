// Localisation::GetString of a present key, as the shop's labels and the kill pop-up do every frame.
// Reports heap allocations per iteration (expected: 0; the table is loaded before timing starts).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "alloc_counter.h"
#include "engine/engine.h"
#include "localisation/Localisation.h"

namespace {

namespace fs = std::filesystem;

void BM_GetStringPresentKey(benchmark::State& state) {
    std::string tmpl = (fs::temp_directory_path() / "hm-loc-bench-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    hm::engine::EngineConfig cfg;
    cfg.dataDir = dir;
    cfg.resourceDir = HM_BENCH_RESOURCE_DIR;
    cfg.language = state.range(0) == 0 ? "English" : "Russian";
    hm::engine::Engine::Instance().Init(cfg);
    hm::Localisation::Unload();
    const std::string& loaded = hm::Localisation::GetString("health_pack_count");  // loads the table
    if (loaded.empty() || loaded[0] == '^') state.SkipWithError("the shipped table lacks health_pack_count");

    const long long allocsBefore = hm::bench::Allocations();
    for (auto _ : state) {
        const std::string& text = hm::Localisation::GetString("health_pack_count");
        benchmark::DoNotOptimize(text.data());
    }
    const long long allocs = hm::bench::Allocations() - allocsBefore;
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    state.SetLabel(cfg.language);
    hm::engine::Engine::Instance().Shutdown();
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_GetStringPresentKey)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
