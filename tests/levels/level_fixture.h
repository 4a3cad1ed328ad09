// The shared engine fixture (a temporary data folder, frames at 1/60 s) for the level service tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"

namespace hm::leveltest {

inline constexpr float kStep = test::kFrameStep;

class LevelEngine : public test::EngineFixture {
protected:
    static bool LoggedErrorContaining(const std::string& part) { return LoggedContaining(LogLevel::Error, part); }
    // Registers an empty scene under `name` (the level scenes the service loads).
    static void RegisterEmpty(const std::string& name) {
        SceneManager::Register(name, [] { CreateObject("Empty"); });
    }
};

}  // namespace hm::leveltest
