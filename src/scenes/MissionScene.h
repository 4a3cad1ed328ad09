// The mission scene, registered under every mission name "Mission 1" ... "Mission 100" (and the
// unspaced forms "Mission1" ... "Mission100", which the mission table also accepts).
#pragma once

#include <string>

namespace hm {
void RegisterMissionScenes();
// Builds the mission scene's objects for `levelName` into the scene being loaded (the registered
// builders call this; benchmarks reuse it).
void BuildMissionScene(const std::string& levelName);
}
