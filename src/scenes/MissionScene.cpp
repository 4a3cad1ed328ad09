#include "scenes/MissionScene.h"

namespace hm {
void RegisterMissionScenes() {}
}  // namespace hm
