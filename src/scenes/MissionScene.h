// The mission scene, registered under every mission name "Mission 1" ... "Mission 100" (and the
// unspaced forms "Mission1" ... "Mission100", which the mission table also accepts).
#pragma once

namespace hm {
void RegisterMissionScenes();
}
