/*
 * Gathers the tagged points in Awake, so the fallback list is ready when Start loads the player
 * template and places the player. The mission's own point is tried first, then a random tagged
 * one, then the origin.
 */
#include "mission/SpawnPoint.h"

#include "mission/MissionTable.h"
#include "platform/levels.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/resources.h"

namespace hm {

namespace {
constexpr int kMissionSpawnPoints = 25;
}

int SpawnPoint::MissionSpawnIndex(const std::string& levelName) {
    const int n = MissionTable::MissionNumber(levelName);
    // Missions reuse the points in cycles of 25: mission 26 gives 25 % 25 = 0, the same point as
    // mission 1.
    return n > 0 ? (n - 1) % kMissionSpawnPoints : -1;
}

void SpawnPoint::Awake() { spawnLocationsUnlimited = FindGameObjectsWithTag("SpawnPoint"); }

void SpawnPoint::Start() {
    player = Resources::LoadTemplate("FPS Main_Player");
    SpawnPlayer();
}

void SpawnPoint::SpawnPlayer() {
    if (!player) {
        Log::Error("SpawnPoint: the player template \"FPS Main_Player\" is missing", gameObject());
        return;
    }
    const std::string& level = LevelService::CurrentLevelName();
    const int index = MissionSpawnIndex(level);
    GameObject* point = nullptr;
    if (index >= 0 && index < static_cast<int>(spawnLocations.size())) {
        point = spawnLocations[static_cast<std::size_t>(index)];
    } else {
        // Index -1 is the normal case of a non-mission level and stays silent; a mission index
        // beyond the list is logged before falling back to a random point.
        if (index >= 0) Log::Error("SpawnPoint: no mission spawn point " + std::to_string(index), gameObject());
        if (!spawnLocationsUnlimited.empty()) {
            const int pick = Random::Range(0, static_cast<int>(spawnLocationsUnlimited.size()));
            point = spawnLocationsUnlimited[static_cast<std::size_t>(pick)];
        }
    }
    spawnPositon = point;
    Vec3 at;
    if (point) {
        at = point->position();
    } else {
        Log::Error("SpawnPoint: no spawn point in the scene, the player starts at the origin", gameObject());
    }
    // The identity rotation: the player faces the world's forward direction whatever the point's own.
    Instantiate(*player, at, Vec3{0.0f, 0.0f, 0.0f});
}

}  // namespace hm
