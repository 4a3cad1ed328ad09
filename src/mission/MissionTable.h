// The mission table: for each mission level name, the spawner group that comes alive, the number of
// enemies to kill and the base seconds of the countdown.
#pragma once

#include <optional>
#include <string_view>

namespace hm {

struct MissionRow {
    int spawnerGroup = -1;  // -1: no spawner group (the default row)
    int enemies = 0;
    float baseSeconds = 0.0f;
};

namespace MissionTable {

inline constexpr int kGroupCount = 15;
inline constexpr int kMissionCount = 100;
inline constexpr float kDefaultBaseSeconds = 150.0f;

// The mission number of "Mission N" or "MissionN": N from 1 to 100 in decimal, no leading zero, at most
// one space; 0 for every other name (compared whole, case-sensitively).
int MissionNumber(std::string_view levelName);

// The spawner group of a mission number 1..100, or -1.
int GroupOfMission(int missionNumber);
// Enemies to kill and base seconds of a spawner group 0..14.
int GroupEnemies(int group);
float GroupBaseSeconds(int group);

// The row of a listed name (one of the 200), or nothing.
std::optional<MissionRow> Find(std::string_view levelName);

// The row a mission scene uses: the listed row, or the default row (a kill target drawn from 4 to 9,
// 150 base seconds, no spawner group).
MissionRow RowFor(std::string_view levelName);

}  // namespace MissionTable
}  // namespace hm
