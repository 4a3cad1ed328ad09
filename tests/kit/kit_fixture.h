// A small engine fixture for the first-person kit: a fresh engine on a temporary data folder, an empty
// arena scene, the kit's templates, and helpers that place the player, enemies and cover.
#pragma once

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
#include "support/engine_fixture.h"
#include "support/runner_harness.h"

namespace hm::kittest {

inline constexpr float kStep = test::kFrameStep;

class KitTest : public test::EngineFixture {
protected:
    // Seed 7; Seconds rounds with a slack of 1e-3 frames.
    KitTest() : EngineFixture({.seed = 7, .secondsSlack = 1e-3f}) {}

    void SetUp() override {
        EngineFixture::SetUp();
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
        EngineFixture::TearDown();
        current_ = nullptr;
    }

    // Loads the arena scene with `build` as its builder and runs until its components have started.
    void Arena(std::function<void()> build = {}) {
        build_ = std::move(build);
        Switch("KitArena");
    }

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

    static int CountNamed(const std::string& name) {
        int n = 0;
        for (GameObject* o : engine::Engine::Instance().AllObjects())
            if (o->name() == name && !o->destroyed()) ++n;
        return n;
    }

    static inline KitTest* current_ = nullptr;
    std::function<void()> build_;
    GameObject* player_ = nullptr;
};

}  // namespace hm::kittest
