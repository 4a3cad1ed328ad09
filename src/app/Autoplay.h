// The autoplay bot: plays a mission through the player's own controls only. Each frame it looks at the
// scene, then moves, turns and fires through the engine's frame input, and presses the HUD's grenade and
// health-pack buttons the way a thumb would. It never touches an enemy's health itself.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "platform/fpskit.h"
#include "platform/math.h"

namespace hm::app {

class Autoplayer {
public:
    // The input for the next frame; called once before each frame.
    engine::FrameInput Think();
    // The won or lost menu is up (or the player is dead): nothing more to play.
    static bool MissionOver();

    // Figures for the log line at the end of a run.
    int roundsFired() const { return rounds_; }
    int grenadesThrown() const { return grenades_; }
    int packsUsed() const { return packs_; }

private:
    std::int64_t frame_ = 0;
    int rounds_ = 0, roundsLeft_ = 0, grenades_ = 0, packs_ = 0;
    float grenadeCooldown_ = 0.0f, packCooldown_ = 0.0f, switchCooldown_ = 0.0f;
    float stuckTimer_ = 0.0f, detourTimer_ = 0.0f;
    float detourSign_ = 1.0f;
    float hiddenTimer_ = 0.0f;
    Vec3 lastPosition_;
    bool fireWasHeld_ = false;
    const WeaponBehavior* lastGun_ = nullptr;
};

}  // namespace hm::app
