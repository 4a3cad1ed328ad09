// The desktop front-end: a 1280x720 window (SDL2, OpenGL 3.3 core, Dear ImGui).
#pragma once

#include "app/AppOptions.h"

namespace hm::desktop {

// Opens the window and runs the game until the player quits (or the script given in the options ends).
// Returns the process exit code; with no display it says so and points at --headless.
int RunDesktop(const app::AppOptions& options);

}  // namespace hm::desktop
