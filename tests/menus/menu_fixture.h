// A small engine fixture for the menu components: a fresh engine on a temporary data folder, scenes
// registered by the test and loaded by name, frames stepped at 1/60 s.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/scene.h"
#include "support/runner_harness.h"

namespace hm::menutest {

inline constexpr float kStep = 1.0f / 60.0f;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::EngineConfig cfg;
        cfg.dataDir = dir_.path();
        cfg.resourceDir = HM_TEST_RESOURCE_DIR;
        cfg.language = "English";
        cfg.seed = 1;
        cfg.headless = true;
        engine::Engine::Instance().Init(cfg);
    }
    void TearDown() override { engine::Engine::Instance().Shutdown(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().RunFrame(kStep);
    }
    // Frames covering `s` seconds of game time (at time scale 1).
    void Seconds(float s) { Frames(static_cast<int>(std::ceil(s / kStep))); }

    // Registers `builder` under `name`, loads it and runs until its components have started and run
    // their first update.
    void Load(const std::string& name, SceneBuilder builder) {
        SceneManager::Register(name, std::move(builder));
        Switch(name);
    }
    void Switch(const std::string& name) {
        SceneManager::LoadScene(name);
        Frames(2);
    }
    void BackKey() {
        engine::FrameInput in;
        in.backKeyDown = true;
        engine::Engine::Instance().SetFrameInput(in);
        Frames(1);
        engine::Engine::Instance().SetFrameInput(engine::FrameInput{});
    }

    bool Logged(const std::string& text) const {
        const auto& recs = engine::Engine::Instance().LogRecords();
        return std::any_of(recs.begin(), recs.end(), [&](const engine::LogRecord& r) { return r.text == text; });
    }
    int LogCount(const std::string& text) const {
        const auto& recs = engine::Engine::Instance().LogRecords();
        return static_cast<int>(
            std::count_if(recs.begin(), recs.end(), [&](const engine::LogRecord& r) { return r.text == text; }));
    }

    test::TempDir dir_;
};

}  // namespace hm::menutest
