// The scene the frame-time measurements play, in the window (bench/desktop_frame_bench) and in the page:
// "Mission 15" (the twenty-kill mission), whose spawner group brings six soldiers, with fourteen more
// placed around the arena, so twenty enemies are alive, walking and shooting (each shot with its flash,
// tracer and impact), and a grenade's explosion goes off ten metres ahead of the player every second. The
// player is made invulnerable when it loads, so that the death fade never hides the world.
#pragma once

namespace hm::app {

inline constexpr const char* kFrameBenchScene = "Bench Mission 20";

void RegisterFrameBenchScene();

}  // namespace hm::app
