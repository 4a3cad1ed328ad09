// A small engine fixture for the first-person kit: a fresh engine on a temporary data folder, an empty
// arena scene, the kit's templates, and helpers that place the player, enemies and cover.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/fpskit.h"
#include "platform/physics.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "support/runner_harness.h"

namespace hm::kittest {

inline constexpr float kStep = 1.0f / 60.0f;

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::EngineConfig cfg;
        cfg.dataDir = dir_.path();
        cfg.resourceDir = HM_TEST_RESOURCE_DIR;
        cfg.language = "English";
        cfg.seed = 7;
        cfg.headless = true;
        engine::Engine::Instance().Init(cfg);
        KitHooks::onEnemyStart = nullptr;
        KitHooks::onEnemyKilled = nullptr;
        KitHooks::onDeadBodyReplaced = nullptr;
        KitHooks::onHeadHit = nullptr;
        KitHooks::onSingleShotWithoutMagazine = nullptr;
        KitHooks::onPlayerFadeOutEnd = nullptr;
        KitHooks::onCameraLook = nullptr;
        RegisterKitTemplates();
        // The builder reaches the running test through a static, so that registering the scene again
        // (several tests in one process) never leaves a stale fixture behind.
        current_ = this;
        SceneManager::Register("KitArena", [] {
            if (current_ && current_->build_) current_->build_();
        });
    }
    void TearDown() override {
        engine::Engine::Instance().Shutdown();
        current_ = nullptr;
    }

    // Loads the arena scene with `build` as its builder and runs until its components have started.
    void Arena(std::function<void()> build = {}) {
        build_ = std::move(build);
        SceneManager::LoadScene("KitArena");
        Frames(2);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().RunFrame(kStep);
    }
    // Frames covering `s` seconds of game time at time scale 1.
    void Seconds(float s) { Frames(static_cast<int>(std::ceil(s / kStep - 1e-3f))); }

    void SetInput(const engine::FrameInput& in) { engine::Engine::Instance().SetFrameInput(in); }
    void ClearInput() { engine::Engine::Instance().SetFrameInput(engine::FrameInput{}); }

    static const ObjectTemplate& Template(const char* name) {
        const ObjectTemplate* t = Resources::LoadTemplate(name);
        EXPECT_NE(t, nullptr) << name;
        return *t;
    }

    // The player from its template, facing +z, feet at `pos`.
    GameObject* SpawnPlayer(Vec3 pos = {0, 0, 0}) {
        player_ = Instantiate(Template("FPS Main_Player"), pos, Vec3{});
        return player_;
    }
    FPSPlayer* Player() const { return player_->GetComponent<FPSPlayer>(); }
    PlayerWeapons* Weapons() const { return player_->GetComponentInChildren<PlayerWeapons>(); }
    GameObject* Camera() const { return player_->FindChild("Main Camera"); }

    GameObject* SpawnEnemy(Vec3 pos, float yaw = 180.0f) { return Instantiate(Template("Enemy Soldier"), pos, Vec3{0, yaw, 0}); }

    // A box of cover: `center` and full `size`.
    static GameObject* Box(Vec3 center, Vec3 size, const std::string& name = "Box") {
        GameObject* o = CreateObject(name);
        o->setPosition(center);
        auto* c = o->AddComponent<Collider>();
        c->shape = ColliderShape::Box;
        c->size = size;
        return o;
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

    static int CountNamed(const std::string& name) {
        int n = 0;
        for (GameObject* o : engine::Engine::Instance().AllObjects())
            if (o->name() == name && !o->destroyed()) ++n;
        return n;
    }

    static inline KitTest* current_ = nullptr;
    test::TempDir dir_;
    std::function<void()> build_;
    GameObject* player_ = nullptr;
};

}  // namespace hm::kittest
