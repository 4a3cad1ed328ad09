/*
 * Holds the countdown at spawnTime while the spawned gun lives and lets it run down once
 * gunInstance reads null, spawning again at zero.
 */
#include "armory/WeaponSpawn.h"

#include "platform/log.h"
#include "platform/timing.h"

namespace hm {

void WeaponSpawn::Start() { timeLeft = 0.0f; }

void WeaponSpawn::Update() {
    if (timeLeft > spawnTime) {
        timeLeft = spawnTime;
    } else if (gunInstance) {
        timeLeft = spawnTime;
    } else if (timeLeft <= 0.0f) {
        timeLeft = 0.0f;
        Spawn();
    }
    if (!gunInstance) timeLeft = timeLeft - Time::deltaTime();
}

void WeaponSpawn::Spawn() {
    if (!gunTemplate) {
        Log::Error("WeaponSpawn: no gun template set", gameObject());
        // Restarting the countdown spaces the retries, and this error, spawnTime apart.
        timeLeft = spawnTime;
        return;
    }
    GameObject* self = gameObject();
    gunInstance = Instantiate(*gunTemplate, self->position(), self->eulerAngles());
    timeLeft = spawnTime;
}

}  // namespace hm
