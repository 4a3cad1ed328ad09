// The engine fixture of the menu components: the shared one (a fresh engine on a temporary data folder,
// scenes registered by the test and loaded by name, frames stepped at 1/60 s, the back key, the log).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"
#include "support/runner_harness.h"

namespace hm::menutest {

inline constexpr float kStep = test::kFrameStep;

class EngineTest : public test::EngineFixture {};

}  // namespace hm::menutest
