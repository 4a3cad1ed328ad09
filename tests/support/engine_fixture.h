// The engine fixture the component tests of every folder build on: a fresh headless engine on an empty
// temporary data folder with the game's resources, frames stepped at 1/60 s, scenes loaded by name and
// run until their components have started, the back key, and the log read back.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "support/runner_harness.h"

namespace hm::test {

inline constexpr float kFrameStep = 1.0f / 60.0f;

// What a folder's fixture chooses for its engine and its clock.
struct EngineFixtureOptions {
    // The engine's random seed.
    std::uint64_t seed = 1;
    // Seconds(s) runs ceil(s / step - secondsSlack) frames: a small slack keeps a span that is a whole
    // number of frames in exact arithmetic (0.5 s: 30 frames) from gaining one through float rounding.
    float secondsSlack = 0.0f;
};

class EngineFixture : public ::testing::Test {
protected:
    explicit EngineFixture(EngineFixtureOptions options = {}) : options_(options) {}

    void SetUp() override { StartEngine(); }
    void TearDown() override { engine::Engine::Instance().Shutdown(); }

    // Starts the engine on this test's data folder.
    void StartEngine() {
        engine::EngineConfig cfg;
        cfg.dataDir = dir_.path();
        cfg.resourceDir = HM_TEST_RESOURCE_DIR;
        cfg.language = "English";
        cfg.seed = options_.seed;
        cfg.headless = true;
        engine::Engine::Instance().Init(cfg);
    }
    // Closes the engine (the store is flushed) and opens it again on the same folder: an app restart.
    void Restart() {
        engine::Engine::Instance().Shutdown();
        StartEngine();
    }

    const std::filesystem::path& dataDir() const { return dir_.path(); }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().RunFrame(kFrameStep);
    }
    // Frames covering `s` seconds of game time at time scale 1 (rounded up).
    void Seconds(float s) { Frames(static_cast<int>(std::ceil(s / kFrameStep - options_.secondsSlack))); }

    // The frames after a scene request until the new scene's components have started and run their first
    // update: the switch happens at the end of the first, the second runs Start and Update.
    static void RunUntilStarted() { Frames(2); }
    // Loads the registered scene `name` and runs until its components have started.
    static void Switch(const std::string& name) {
        SceneManager::LoadScene(name);
        RunUntilStarted();
    }
    // Registers `builder` under `name`, loads it and runs until its components have started.
    static void Load(const std::string& name, SceneBuilder builder) {
        SceneManager::Register(name, std::move(builder));
        Switch(name);
    }

    // The back key (Escape, Android's back button) held for one frame.
    static void BackKey() {
        engine::FrameInput in;
        in.backKeyDown = true;
        engine::Engine::Instance().SetFrameInput(in);
        Frames(1);
        engine::Engine::Instance().SetFrameInput(engine::FrameInput{});
    }

    // Questions about the log records so far: exact text, optionally of one level, or a part of the text.
    static bool Logged(const std::string& text) { return LogCount(text) > 0; }
    static bool Logged(LogLevel level, const std::string& text) { return LogCount(level, text) > 0; }
    static int LogCount(const std::string& text) {
        const auto& recs = engine::Engine::Instance().LogRecords();
        return static_cast<int>(
            std::count_if(recs.begin(), recs.end(), [&](const engine::LogRecord& r) { return r.text == text; }));
    }
    static int LogCount(LogLevel level, const std::string& text) {
        const auto& recs = engine::Engine::Instance().LogRecords();
        return static_cast<int>(std::count_if(recs.begin(), recs.end(), [&](const engine::LogRecord& r) {
            return r.level == level && r.text == text;
        }));
    }
    static bool LoggedContaining(LogLevel level, const std::string& part) {
        const auto& recs = engine::Engine::Instance().LogRecords();
        return std::any_of(recs.begin(), recs.end(), [&](const engine::LogRecord& r) {
            return r.level == level && r.text.find(part) != std::string::npos;
        });
    }

private:
    EngineFixtureOptions options_;
    TempDir dir_;
};

}  // namespace hm::test
