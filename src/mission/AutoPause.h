// Pauses the mission when the app is sent to the background; coming back leaves it paused.
#pragma once

#include "platform/object.h"

namespace hm {

class LevelManager;

class AutoPause : public Component {
public:
    LevelManager* levelManager = nullptr;
    void OnApplicationPause(bool paused) override;
};

}  // namespace hm
