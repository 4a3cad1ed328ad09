#include "app/Autoplay.h"

#include "app/SceneQuery.h"
#include "mission/LevelManager.h"
#include "platform/fpskit.h"

namespace hm::app {

bool Autoplayer::MissionOver() {
    if (LevelManager::paused) return true;
    if (auto* lm = FindFirstComponent<LevelManager>(false)) {
        if ((lm->WonMenu && lm->WonMenu->activeInHierarchy()) || (lm->LoseMenu && lm->LoseMenu->activeInHierarchy()))
            return true;
    }
    if (FPSPlayer* p = FindPlayer(); p && p->dead()) return true;
    return false;
}

engine::FrameInput Autoplayer::Think() {
    ++frame_;
    return {};
}

}  // namespace hm::app
