/*
 * Registers a scene builder that adds extra soldiers and a repeating explosion to a regular
 * mission. Nothing is built at registration; the work is in the callback.
 */
#include "app/FrameBenchScene.h"

#include "mission/Cheat_Godmode.h"
#include "platform/effects.h"
#include "platform/fpskit.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "scenes/MissionScene.h"

namespace hm::app {
namespace {

// Sets off an explosion ten metres ahead of the main camera every second of game time, so one is always on
// screen.
class ExplosionAhead : public Component {
public:
    void Update() override {
        if (Time::time() < next_) return;
        // Set before the camera check, so a moment without a camera skips that blast instead of
        // retrying each frame.
        next_ = Time::time() + 1.0;
        const GameObject* cam = MainCamera();
        if (!cam) return;
        // Dropping the height before normalising keeps the blast ten metres away on the ground
        // when the camera looks up or down.
        const Vec3 ahead = Vec3{cam->forward().x, 0.0f, cam->forward().z}.Normalized() * 10.0f;
        effects::Explosion(Vec3{cam->position().x + ahead.x, 0.0f, cam->position().z + ahead.z}, 6.0f);
    }

private:
    double next_ = 0.0;
};

}  // namespace

void RegisterFrameBenchScene() {
    SceneManager::Register(kFrameBenchScene, [] {
        Cheat_Godmode::godmode = true;
        BuildMissionScene("Mission 15");
        CreateObject("Bench Explosions")->AddComponent<ExplosionAhead>();
        const ObjectTemplate* soldier = Resources::LoadTemplate("Enemy Soldier");
        if (!soldier) return;
        for (int i = 0; i < 14; ++i) {
            // Columns at x -30, -15, 0, 15 and 30; rows of five, five and four at z 12, 18 and 24.
            float x = -30.0f + 60.0f * static_cast<float>(i % 5) / 4.0f;
            float z = 12.0f + 6.0f * static_cast<float>(i / 5);
            Instantiate(*soldier, Vec3{x, 0.0f, z}, Vec3{0.0f, 180.0f, 0.0f});
        }
    });
}

}  // namespace hm::app
