/*
 * Brings a first wave in Start, then at most one enemy per Update once the cooldown has run out,
 * until the total cap is reached. Entries in spawned_ are kept after an enemy dies, so its size is
 * the running total that the cap needs, while AliveCount rescans it for the living.
 */
#include "mission/SpawnerGroup.h"

#include <cmath>

#include "platform/fpskit.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/timing.h"

namespace hm {

namespace {

GameObject* PlayerObject() {
    GameObject* cam = MainCamera();
    CameraControl* control = cam ? cam->GetComponent<CameraControl>() : nullptr;
    return control ? control->playerObj : nullptr;
}

}  // namespace

bool SpawnerGroup::Alive(const Spawned& s) {
    GameObject* o = s.enemy.get();
    if (!o || o->destroyed()) return false;
    const CharacterDamage* health = s.health;
    if (!health) {
        health = o->GetComponentInChildren<CharacterDamage>();
        // Cached only when the health sits on the enemy's own object; one found on a child is
        // looked up again on the next call.
        if (health && health->gameObject() == o) s.health = health;
    }
    return health && !health->dead();
}

void SpawnerGroup::Start() {
    for (int i = 0; i < initialWave && SpawnedCount() < TotalCap() && AliveCount() < maxAlive; ++i)
        if (!SpawnOne()) break;
    cooldown_ = spawnInterval;
}

void SpawnerGroup::Update() {
    cooldown_ -= Time::deltaTime();
    if (cooldown_ > 0.0f) return;
    // Returns without resetting the cooldown, so once a death frees a place the next enemy comes
    // at the next update, with no further interval.
    if (SpawnedCount() >= TotalCap() || AliveCount() >= maxAlive) return;
    SpawnOne();
    // Restarted even when the spawn failed, which limits a missing template's error to one per
    // interval.
    cooldown_ = spawnInterval;
}

int SpawnerGroup::AliveCount() const {
    int n = 0;
    for (const Spawned& s : spawned_)
        if (Alive(s)) ++n;
    return n;
}

GameObject* SpawnerGroup::ChooseSpot() const {
    if (spawnSpots.empty()) return nullptr;
    GameObject* player = PlayerObject();
    const std::size_t count = spawnSpots.size();
    // Walk the spots from the next one in turn; pass over those near the player or taken by a live enemy.
    for (std::size_t k = 0; k < count; ++k) {
        GameObject* spot = spawnSpots[(nextSpot_ + k) % count];
        if (!spot) continue;
        const Vec3 at = spot->position();
        if (player && Distance(player->position(), at) < minPlayerDistance) continue;
        bool taken = false;
        for (const Spawned& s : spawned_)
            if (Alive(s) && Distance(s.enemy.get()->position(), at) < 1.5f) taken = true;
        if (!taken) return spot;
    }
    // With every spot passed over, the next in turn is used anyway, so crowding or a near player
    // does not stall the group.
    return spawnSpots[nextSpot_ % count];
}

bool SpawnerGroup::SpawnOne() {
    const ObjectTemplate* tmpl = Resources::LoadTemplate(enemyTemplate);
    if (!tmpl) {
        Log::Error("SpawnerGroup: no template \"" + enemyTemplate + "\"", gameObject());
        return false;
    }
    GameObject* spot = ChooseSpot();
    if (!spot) {
        Log::Error("SpawnerGroup: no spawn spots", gameObject());
        return false;
    }
    // Next time start after this spot, so arrivals spread over the arena.
    for (std::size_t i = 0; i < spawnSpots.size(); ++i)
        if (spawnSpots[i] == spot) nextSpot_ = i + 1;

    const Vec3 at = spot->position();
    float yaw = 0.0f;
    if (GameObject* player = PlayerObject()) {
        const Vec3 d = player->position() - at;
        // Yaw is measured from +z towards +x: a player straight along +x gives 90 degrees. Height
        // is ignored, so the enemy stays upright.
        yaw = Atan2(d.x, d.z) * 180.0f / 3.14159265f;
    }
    GameObject* enemy = Instantiate(*tmpl, at, Vec3{0.0f, yaw, 0.0f});
    spawned_.push_back(Spawned{enemy});
    return true;
}

}  // namespace hm
