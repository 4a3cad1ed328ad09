/*
 * Turns a switch to the background into a press of the pause button.
 */
#include "mission/AutoPause.h"

#include "mission/LevelManager.h"

namespace hm {

void AutoPause::OnApplicationPause(bool paused) {
    if (paused && levelManager) levelManager->PauseButtonClicked();
}

}  // namespace hm
