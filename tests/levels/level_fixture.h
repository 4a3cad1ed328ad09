// An engine on a temporary data folder for the level service tests; frames at 1/60 s.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace hm::leveltest {

inline constexpr float kStep = 1.0f / 60.0f;

class LevelEngine : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "hm-levels-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        Start();
    }
    void TearDown() override {
        engine::Engine::Instance().Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void Start() {
        engine::EngineConfig cfg;
        cfg.dataDir = dir_;
        cfg.resourceDir = HM_TEST_RESOURCE_DIR;
        cfg.language = "English";
        cfg.seed = 1;
        cfg.headless = true;
        engine::Engine::Instance().Init(cfg);
    }
    // Closes the engine (the store is flushed) and opens it again on the same folder: an app restart.
    void Restart() {
        engine::Engine::Instance().Shutdown();
        Start();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().RunFrame(kStep);
    }
    int CountLogged(LogLevel level, const std::string& text) const {
        int n = 0;
        for (const auto& r : engine::Engine::Instance().LogRecords())
            if (r.level == level && r.text == text) ++n;
        return n;
    }
    bool LoggedErrorContaining(const std::string& part) const {
        for (const auto& r : engine::Engine::Instance().LogRecords())
            if (r.level == LogLevel::Error && r.text.find(part) != std::string::npos) return true;
        return false;
    }
    // Registers an empty scene under `name` (the level scenes the service loads).
    static void RegisterEmpty(const std::string& name) {
        SceneManager::Register(name, [] { CreateObject("Empty"); });
    }

    std::filesystem::path dir_;
};

}  // namespace hm::leveltest
