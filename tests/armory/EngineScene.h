// A small fixture for component tests: a fresh engine on a temporary data folder, scenes built from a
// lambda, frames stepped at 1/60 s, and the log read back.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "engine/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace hm::componenttest {

inline constexpr float kStep = 1.0f / 60.0f;

class EngineScene : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("hm-component-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
        engine::EngineConfig config;
        config.dataDir = dir_;
        config.resourceDir = HM_TEST_RESOURCE_DIR;
        config.language = "English";
        config.seed = 1;
        config.headless = true;
        engine::Engine::Instance().Init(config);
    }

    void TearDown() override {
        engine::Engine::Instance().Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Registers `builder` as a new scene and switches to it; the scene's first frame is the next one.
    void Load(std::function<void()> builder) {
        const std::string name = "ComponentTest" + std::to_string(sceneCount_++);
        SceneManager::Register(name, std::move(builder));
        SceneManager::LoadScene(name);
        Frames(1);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().RunFrame(kStep);
    }
    // Frames covering `seconds` of game time at time scale 1 (rounded up).
    void Seconds(float seconds) { Frames(static_cast<int>(std::ceil(seconds / kStep - 1e-3f))); }

    bool Logged(LogLevel level, const std::string& text) const {
        for (const auto& r : engine::Engine::Instance().LogRecords())
            if (r.level == level && r.text == text) return true;
        return false;
    }
    int CountLogged(const std::string& text) const {
        int n = 0;
        for (const auto& r : engine::Engine::Instance().LogRecords())
            if (r.text == text) ++n;
        return n;
    }
    bool LoggedContaining(LogLevel level, const std::string& part) const {
        for (const auto& r : engine::Engine::Instance().LogRecords())
            if (r.level == level && r.text.find(part) != std::string::npos) return true;
        return false;
    }

    const std::filesystem::path& dataDir() const { return dir_; }

private:
    std::filesystem::path dir_;
    int sceneCount_ = 0;
};

}  // namespace hm::componenttest
