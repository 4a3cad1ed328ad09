// A fresh engine for each test (in memory unless a test asks for a data folder), small test scenes
// registered by the tests themselves, and frames stepped at 1/60 s.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/timing.h"

namespace hm::enginetest {

inline constexpr float kStep = 1.0f / 60.0f;

// What the test components report, in order: "Name.Awake", "Name.Start", "Name.Update", ...
inline std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

// A component that writes its lifecycle calls into the trace under its own label.
class Probe : public Component {
public:
    std::string label;
    int updates = 0;
    void Awake() override { Trace().push_back(label + ".Awake"); }
    void Start() override { Trace().push_back(label + ".Start"); }
    void Update() override {
        ++updates;
        Trace().push_back(label + ".Update");
    }
    void OnDestroy() override { Trace().push_back(label + ".OnDestroy"); }
};

inline Probe* AddProbe(GameObject* o, const std::string& label) {
    auto* p = o->AddComponent<Probe>();
    p->label = label;
    return p;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Trace().clear();
        engine::EngineConfig cfg;
        cfg.language = "English";
        cfg.seed = 1;
        cfg.headless = true;
        engine::Engine::Instance().Init(cfg);
    }
    void TearDown() override { engine::Engine::Instance().Shutdown(); }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().RunFrame(kStep);
    }
    // Registers a scene, requests it and runs the frame at whose end it switches.
    static void Load(const std::string& name, SceneBuilder builder) {
        SceneManager::Register(name, std::move(builder));
        SceneManager::LoadScene(name);
        Frames(1);
    }
    static std::vector<std::string> TraceOf(const std::string& label) {
        std::vector<std::string> out;
        for (const auto& t : Trace())
            if (t.rfind(label + ".", 0) == 0) out.push_back(t);
        return out;
    }
    static long Index(const std::string& entry) {
        auto it = std::find(Trace().begin(), Trace().end(), entry);
        return it == Trace().end() ? -1 : static_cast<long>(it - Trace().begin());
    }
    static bool Logged(LogLevel level, const std::string& text) {
        const auto& recs = engine::Engine::Instance().LogRecords();
        return std::any_of(recs.begin(), recs.end(),
                           [&](const engine::LogRecord& r) { return r.level == level && r.text == text; });
    }
};

}  // namespace hm::enginetest
