// The autoplay bot: plays a mission through the player's own controls only. Each frame it looks at the
// scene, then moves, turns and fires through the engine's frame input, and presses the HUD's grenade and
// health-pack buttons the way a thumb would. It never touches an enemy's health itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/fpskit.h"
#include "platform/math.h"

namespace hm::app {

// The bot's way round the arena's standing boxes: a grid of half-metre cells over the floor, made from
// the scene's colliders the first time it is asked, and the shortest way over it (eight neighbours, no
// cut corners), searched again every few frames.
class BotRoute {
public:
    // The point to walk towards next on the way from `from` to `to`: `to` itself when the straight line
    // is clear or no way is known. `self` (the player) is no obstacle.
    Vec3 Towards(const Vec3& from, const Vec3& to, const GameObject* self);

private:
    void Build(const GameObject* self);
    int CellOf(const Vec3& p) const;
    Vec3 CenterOf(int cell) const;
    int NearestFree(int cell) const;
    bool ClearLine(const Vec3& a, const Vec3& b) const;
    bool Search(int start, int goal);

    bool built_ = false;
    float x0_ = 0.0f, z0_ = 0.0f;
    int nx_ = 0, nz_ = 0;
    std::vector<std::uint8_t> blocked_;
    std::vector<int> way_;  // cells from near the start to the goal
    int goal_ = -1;
    int sinceSearch_ = 0;
};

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
    BotRoute route_;
    bool fireWasHeld_ = false;
    const WeaponBehavior* lastGun_ = nullptr;
};

}  // namespace hm::app
