// The engine fixture of the component tests: the shared one (a fresh engine on a temporary data folder,
// frames stepped at 1/60 s, the log read back), with scenes built from a lambda under a fresh name.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"

namespace hm::componenttest {

inline constexpr float kStep = test::kFrameStep;

class EngineScene : public test::EngineFixture {
protected:
    // Seconds rounds with a slack of 1e-3 frames.
    EngineScene() : EngineFixture({.seed = 1, .secondsSlack = 1e-3f}) {}

    // Registers `builder` as a new scene and switches to it; the scene's first frame is the next one.
    void Load(std::function<void()> builder) {
        const std::string name = "ComponentTest" + std::to_string(sceneCount_++);
        SceneManager::Register(name, std::move(builder));
        SceneManager::LoadScene(name);
        Frames(1);
    }

private:
    int sceneCount_ = 0;
};

}  // namespace hm::componenttest
