// Everything the game registers with the engine at start-up: its scenes, packaged templates and the
// hooks it installs in the first-person kit and the level service.
#pragma once

namespace hm {

void RegisterGame();

// The name of the app's first scene (the splash).
inline constexpr const char* kFirstScene = "Splash";

}  // namespace hm
