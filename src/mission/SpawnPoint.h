// Creates the player when the mission scene starts: at the mission's own spawn point for a mission level
// name, otherwise at a random point tagged "SpawnPoint".
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/scene.h"

namespace hm {

class SpawnPoint : public Component {
public:
    std::vector<GameObject*> spawnLocations;           // the mission spawn points (indices 0..24 used)
    std::vector<GameObject*> spawnLocationsUnlimited;  // every object tagged "SpawnPoint"
    const ObjectTemplate* player = nullptr;
    GameObject* spawnPositon = nullptr;

    void Awake() override;
    void Start() override;
    void SpawnPlayer();

    // The index into spawnLocations of a mission level name, or -1 for any other name.
    static int MissionSpawnIndex(const std::string& levelName);
};

}  // namespace hm
