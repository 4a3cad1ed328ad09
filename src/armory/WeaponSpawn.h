// A gun spawner: keeps one gun object present at its own place and creates a new one spawnTime
// seconds after the last one has gone (picked up or destroyed).
#pragma once

#include "platform/object.h"
#include "platform/scene.h"

namespace hm {

class WeaponSpawn : public Component {
public:
    const ObjectTemplate* gunTemplate = nullptr;  // what is copied at each spawn
    float spawnTime = 30.0f;
    GameObject::Ref gunInstance;  // the gun currently spawned; null once it has been destroyed
    float timeLeft = 0.0f;

    void Start() override;
    void Update() override;
    void Spawn();
};

}  // namespace hm
