#include "app/FrameBenchScene.h"

#include "mission/Cheat_Godmode.h"
#include "platform/fpskit.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "scenes/MissionScene.h"

namespace hm::app {

void RegisterFrameBenchScene() {
    SceneManager::Register(kFrameBenchScene, [] {
        Cheat_Godmode::godmode = true;
        BuildMissionScene("Mission 15");
        const ObjectTemplate* soldier = Resources::LoadTemplate("Enemy Soldier");
        if (!soldier) return;
        for (int i = 0; i < 14; ++i) {
            float x = -30.0f + 60.0f * static_cast<float>(i % 5) / 4.0f;
            float z = 12.0f + 6.0f * static_cast<float>(i / 5);
            Instantiate(*soldier, Vec3{x, 0.0f, z}, Vec3{0.0f, 180.0f, 0.0f});
        }
    });
}

}  // namespace hm::app
