/*
 * Resolves a level name in steps: the name is parsed to a mission number, the number picks a
 * spawner group, and the group indexes two parallel arrays for kills and seconds. Changing a
 * group's entry therefore alters every mission listed with that group. A name that fails to parse
 * travels on as 0, then -1, then an empty optional, which RowFor turns into the default row.
 */
#include "mission/MissionTable.h"

#include <array>

#include "platform/random.h"

namespace hm::MissionTable {

namespace {

// Indexed by group in step with kBaseSeconds: mission 5 is group 4, so 10 kills and 190 base
// seconds.
constexpr std::array<int, kGroupCount> kEnemies{5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
constexpr std::array<float, kGroupCount> kBaseSeconds{120, 150, 150, 165, 190, 210, 220, 230,
                                                      250, 260, 270, 270, 300, 310, 320};

// Spawner group of missions 1..100, ten to a row.
constexpr std::array<int, kMissionCount> kGroupOfMission{
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,   // 1-10
    10, 11, 12, 13, 14, 1,  2,  12, 4,  6,   // 11-20
    8,  2,  4,  3,  5,  6,  8,  10, 9,  7,   // 21-30
    8,  11, 5,  3,  7,  9,  9,  13, 7,  12,  // 31-40
    1,  4,  13, 6,  11, 9,  12, 5,  3,  2,   // 41-50
    4,  7,  8,  10, 6,  11, 13, 5,  3,  9,   // 51-60
    8,  5,  10, 12, 13, 11, 7,  4,  2,  6,   // 61-70
    10, 13, 3,  8,  11, 5,  9,  12, 7,  4,   // 71-80
    13, 10, 6,  3,  5,  9,  12, 8,  11, 10,  // 81-90
    8,  5,  7,  4,  12, 6,  3,  11, 10, 13,  // 91-100
};

}  // namespace

int MissionNumber(std::string_view name) {
    constexpr std::string_view kPrefix = "Mission";
    if (name.size() <= kPrefix.size() || name.substr(0, kPrefix.size()) != kPrefix) return 0;
    std::string_view digits = name.substr(kPrefix.size());
    if (digits.front() == ' ') digits.remove_prefix(1);
    // The empty test must precede front(), since "Mission " has nothing left after its space. The
    // three-digit cap keeps n at 999 or less, so it cannot overflow.
    if (digits.empty() || digits.size() > 3 || digits.front() == '0') return 0;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= kMissionCount ? n : 0;
}

int GroupOfMission(int missionNumber) {
    if (missionNumber < 1 || missionNumber > kMissionCount) return -1;
    return kGroupOfMission[static_cast<std::size_t>(missionNumber - 1)];
}

int GroupEnemies(int group) { return group >= 0 && group < kGroupCount ? kEnemies[static_cast<std::size_t>(group)] : 0; }

float GroupBaseSeconds(int group) {
    return group >= 0 && group < kGroupCount ? kBaseSeconds[static_cast<std::size_t>(group)] : kDefaultBaseSeconds;
}

std::optional<MissionRow> Find(std::string_view levelName) {
    const int group = GroupOfMission(MissionNumber(levelName));
    if (group < 0) return std::nullopt;
    return MissionRow{group, GroupEnemies(group), GroupBaseSeconds(group)};
}

MissionRow RowFor(std::string_view levelName) {
    if (auto row = Find(levelName)) return *row;
    // Drawn afresh on each call, so two calls with the same unlisted name can give different
    // targets.
    return MissionRow{-1, Random::Range(4, 10), kDefaultBaseSeconds};
}

}  // namespace hm::MissionTable
