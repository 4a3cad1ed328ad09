// Small fixtures shared by the state, prefs and localisation tests: a temporary folder, an engine on a
// fresh data folder, and questions about what was logged.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/pref_store.h"

namespace hm::test_env {

namespace fs = std::filesystem;

class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (fs::temp_directory_path() / "hm-persist-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Log records of one level with the exact text.
inline int CountLogged(LogLevel level, const std::string& text) {
    int n = 0;
    for (const auto& r : engine::Engine::Instance().LogRecords())
        if (r.level == level && r.text == text) ++n;
    return n;
}

// The number of records so far, to read only what comes after.
inline std::size_t LogMark() { return engine::Engine::Instance().LogRecords().size(); }

// Every record since `mark` (default: since Init) as "info: text", "warning: text", "error: text".
inline std::vector<std::string> LogLines(std::size_t mark = 0) {
    std::vector<std::string> out;
    const auto& records = engine::Engine::Instance().LogRecords();
    for (std::size_t i = mark; i < records.size(); ++i) {
        const auto& r = records[i];
        const char* lv = r.level == LogLevel::Info ? "info" : r.level == LogLevel::Warning ? "warning" : "error";
        out.push_back(std::string(lv) + ": " + r.text);
    }
    return out;
}

// An engine on a fresh data folder (the real SQLite store), shut down afterwards.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { StartEngine(); }
    void TearDown() override {
        if (engine::Engine::Instance().initialised()) engine::Engine::Instance().Shutdown();
    }
    void StartEngine() {
        engine::EngineConfig cfg;
        cfg.dataDir = data.path();
        cfg.resourceDir = resources.path();
        cfg.language = language;
        cfg.seed = 7;
        engine::Engine::Instance().Init(cfg);
    }
    // Quits and starts again on the same data folder (an app restart).
    void RestartEngine() {
        engine::Engine::Instance().Shutdown();
        StartEngine();
    }
    engine::PrefStore& prefs() { return engine::Engine::Instance().Prefs(); }

    ScratchDir data;
    ScratchDir resources;
    std::string language = "English";
};

}  // namespace hm::test_env
