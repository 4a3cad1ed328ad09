// One engine frame of a scene of 1,000 updating components (and a variant where a tenth of them also run
// a timed sequence every frame), with the heap allocations made per frame.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "engine/engine.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/timing.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// A typical per-frame component: moves its object a little along its own forward direction.
class Drifter : public hm::Component {
public:
    float speed = 0.5f;
    void Update() override {
        hm::GameObject* o = gameObject();
        o->localPosition += o->forward() * (speed * hm::Time::deltaTime());
        if (o->localPosition.z > 100.0f) o->localPosition.z = 0.0f;
    }
};

// A component with a timed sequence that wakes every frame.
class Ticker : public hm::Component {
public:
    int ticks = 0;
    void Start() override { StartCoroutine(Tick()); }
    hm::Task Tick() {
        for (;;) {
            co_await hm::WaitForNextFrame{};
            ++ticks;
        }
    }
};

void BuildScene(int count, int tickerEvery) {
    hm::GameObject* root = hm::CreateObject("World");
    for (int i = 0; i < count; ++i) {
        hm::GameObject* o = hm::CreateObject("Thing", root);
        o->localEulerAngles = {0.0f, static_cast<float>(i % 360), 0.0f};
        o->AddComponent<Drifter>();
        if (tickerEvery > 0 && i % tickerEvery == 0) o->AddComponent<Ticker>();
    }
}

void RunFrames(benchmark::State& state, int tickerEvery) {
    auto& eng = hm::engine::Engine::Instance();
    hm::engine::EngineConfig cfg;  // in-memory store
    eng.Init(cfg);
    hm::SceneManager::Register("Bench", [tickerEvery] { BuildScene(1000, tickerEvery); });
    hm::SceneManager::LoadScene("Bench");
    for (int i = 0; i < 5; ++i) eng.RunFrame(kStep);  // switch, starts, first sequences

    long long allocsBefore = hm::bench::Allocations();
    std::int64_t frames = 0;
    for (auto _ : state) {
        eng.RunFrame(kStep);
        ++frames;
    }
    long long allocs = hm::bench::Allocations() - allocsBefore;
    state.counters["allocs_per_iter"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
    state.counters["components"] = 1000;
    eng.Shutdown();
}

void BM_Frame1000Updates(benchmark::State& state) { RunFrames(state, 0); }
void BM_Frame1000UpdatesWith100Sequences(benchmark::State& state) { RunFrames(state, 10); }

BENCHMARK(BM_Frame1000Updates);
BENCHMARK(BM_Frame1000UpdatesWith100Sequences);

}  // namespace

BENCHMARK_MAIN();
