// One spawner group of the mission scene. Hidden until the mission controller activates it; from then on
// it brings enemies from the "Enemy Soldier" template at its spawn spots, a few alive at a time, until
// its group's kill target can be met (never more in total than the target plus a few).
#pragma once

#include <string>
#include <vector>

#include "platform/object.h"

namespace hm {

class CharacterDamage;

class SpawnerGroup : public Component {
public:
    std::string enemyTemplate = "Enemy Soldier";
    std::vector<GameObject*> spawnSpots;  // spread over the arena
    int killTarget = 5;                   // the group's enemies to kill (mission table)
    int maxAlive = 5;                     // alive at once
    int extraEnemies = 3;                 // spawned beyond the kill target at most
    int initialWave = 3;                  // brought at once when the group comes alive
    float spawnInterval = 1.5f;           // game seconds between later arrivals
    float minPlayerDistance = 12.0f;      // spots closer to the player are passed over when possible

    void Start() override;
    void Update() override;

    int AliveCount() const;
    int SpawnedCount() const { return static_cast<int>(spawned_.size()); }
    int TotalCap() const { return killTarget + extraEnemies; }

private:
    bool SpawnOne();
    GameObject* ChooseSpot() const;
    // An enemy brought by the group, and its health once found on its own object (an object's
    // components are only ever added to, so its first stays the one found).
    struct Spawned {
        GameObject::Ref enemy;
        mutable const CharacterDamage* health = nullptr;
    };
    static bool Alive(const Spawned& s);
    std::vector<Spawned> spawned_;
    std::size_t nextSpot_ = 0;
    float cooldown_ = 0.0f;
};

}  // namespace hm
