// The game live in a phone's browser: the engine's frames handed to the browser's animation frames, and
// the page's notices (fingers, the back gesture, the tab hidden or shown, typing) turned into the game's
// input. The page (web/shell.js) calls the exported hm_web_* functions.
#pragma once

#include "app/AppOptions.h"

namespace hm::web {

// Starts the game's first scene and hands the frames to the browser for good: it does not return (the
// runtime stays alive for the page, the engine open).
[[noreturn]] void RunWebApp(const app::AppOptions& options);

}  // namespace hm::web
