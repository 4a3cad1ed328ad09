// The runner's `dump`: the game's state as one JSON object (scene, time, variables, preferences, level
// flags, the game's process-wide fields, the mission, the player, enemies, every object, the log).
#pragma once

#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace hm::app {

class HeadlessGui;

// Enemy deaths seen by the kit since the running mission started (the runner chains its counter into the
// kit's death hook once the game has installed its own).
void InstallDeathCounter();
int EnemyDeathsThisMission();

class StateDumper {
public:
    // Everything; the log and sounds since the previous call.
    nlohmann::ordered_json Dump(const HeadlessGui* gui);

private:
    std::uint64_t logIndex_ = 0;
    std::uint64_t soundCount_ = 0;
};

// A float as the shortest decimal that reads back as the same float (0.1f prints as 0.1).
double FloatForJson(float v);

}  // namespace hm::app
