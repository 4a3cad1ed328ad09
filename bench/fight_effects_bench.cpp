// The look of a fight, with the heap allocations each step makes (all of them should make none):
//   - the effects' pools in a heavy fight: an explosion, twenty soldiers' shots (flash, tracer, impact)
//     and every effect read back as the front-end reads it, per iteration;
//   - the soldiers' animation alone: twenty soldiers posed for one frame;
//   - a whole kit frame of twenty soldiers firing at the player (the collision queries of the kit count
//     here too).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "alloc_counter.h"
#include "engine/engine.h"
#include "kit/SoldierBody.h"
#include "platform/effects.h"
#include "platform/fpskit.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/timing.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kSoldiers = 20;

// Reads every effect the way the gather pass does, so that the sampling is counted too.
float ReadAll(double now) {
    float sum = 0.0f;
    hm::effects::ParticleSample ps;
    for (const auto& p : hm::effects::Particles())
        if (hm::effects::Sample(p, now, ps)) sum += ps.size;
    hm::effects::TracerSample ts;
    for (const auto& t : hm::effects::Tracers())
        if (hm::effects::Sample(t, now, ts)) sum += ts.intensity;
    hm::effects::LightSample ls;
    for (const auto& l : hm::effects::Lights())
        if (hm::effects::Sample(l, now, ls)) sum += ls.range;
    return sum + hm::effects::CameraShake(hm::Vec3{0, 1.6f, 0}, now).pitch;
}

// A kit scene: the player at the middle, twenty soldiers in a ring around it in plain view.
void StartFight() {
    auto& eng = hm::engine::Engine::Instance();
    if (eng.initialised()) eng.Shutdown();
    hm::engine::EngineConfig cfg;  // in-memory store
    cfg.resourceDir = HM_BENCH_RESOURCE_DIR;
    cfg.seed = 1;
    eng.Init(cfg);
    hm::RegisterKitTemplates();
    hm::SceneManager::Register("Fight", [] {
        hm::CreateObject("Battle")->AddComponent<hm::BattleLook>()->seed = 4;
        hm::GameObject* player = hm::Instantiate(*hm::Resources::LoadTemplate("FPS Main_Player"), hm::Vec3{}, hm::Vec3{});
        player->GetComponent<hm::FPSPlayer>()->invulnerable = true;
        for (int i = 0; i < kSoldiers; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kSoldiers;
            const float r = 10.0f + static_cast<float>(i % 3) * 2.0f;
            hm::Instantiate(*hm::Resources::LoadTemplate("Enemy Soldier"), hm::Vec3{r * std::sin(a), 0, r * std::cos(a)},
                            hm::Vec3{0, 180.0f + a * 57.29578f, 0});
        }
    });
    hm::SceneManager::LoadScene("Fight");
    for (int i = 0; i < 240; ++i) eng.RunFrame(kStep);  // the soldiers close in and start firing
}

void BM_EffectsHeavyFight(benchmark::State& state) {
    StartFight();
    const long long before = hm::bench::Allocations();
    std::int64_t n = 0;
    double now = hm::Time::time();
    for (auto _ : state) {
        hm::effects::Explosion(hm::Vec3{2, 0, 8}, 6.0f);
        for (int i = 0; i < kSoldiers; ++i) {
            const hm::Vec3 muzzle{static_cast<float>(i) - 10.0f, 1.3f, 12.0f};
            hm::effects::MuzzleFlash(muzzle, hm::Vec3{0, 0, -1});
            hm::effects::AddTracer(muzzle, hm::Vec3{0, 1.2f, 0});
            hm::effects::Impact(hm::Vec3{0, 0, 3}, hm::Vec3{0, 1, 0}, hm::effects::Surface::Ground);
        }
        benchmark::DoNotOptimize(ReadAll(now));
        now += kStep;
        ++n;
    }
    state.counters["allocs_per_iter"] = static_cast<double>(hm::bench::Allocations() - before) / static_cast<double>(n);
}
BENCHMARK(BM_EffectsHeavyFight)->Unit(benchmark::kMicrosecond);

void BM_SoldierPoses(benchmark::State& state) {
    StartFight();
    std::vector<hm::kit::SoldierBody*> bodies;
    for (hm::GameObject* e : hm::FindGameObjectsWithTag("Enemy")) bodies.push_back(e->GetComponent<hm::kit::SoldierBody>());
    const long long before = hm::bench::Allocations();
    std::int64_t n = 0;
    for (auto _ : state) {
        for (hm::kit::SoldierBody* b : bodies) b->Update();
        ++n;
    }
    state.counters["allocs_per_iter"] = static_cast<double>(hm::bench::Allocations() - before) / static_cast<double>(n);
    state.counters["soldiers"] = static_cast<double>(bodies.size());
}
BENCHMARK(BM_SoldierPoses)->Unit(benchmark::kMicrosecond);

void BM_FightFrame(benchmark::State& state) {
    StartFight();
    auto& eng = hm::engine::Engine::Instance();
    const long long before = hm::bench::Allocations();
    const double startTime = hm::Time::time();
    std::int64_t n = 0;
    for (auto _ : state) {
        eng.RunFrame(kStep);
        ++n;
    }
    state.counters["allocs_per_iter"] = static_cast<double>(hm::bench::Allocations() - before) / static_cast<double>(n);
    state.counters["live_effects"] = hm::effects::LiveCount(hm::Time::time());
    state.counters["game_seconds"] = hm::Time::time() - startTime;
}
BENCHMARK(BM_FightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
