// On the last mission, "Mission 100", switches some objects off and others on when the scene starts
// (the mission's continue button gives way to a level-map button there).
#pragma once

#include <vector>

#include "platform/object.h"

namespace hm {

class DetectLastLevel : public Component {
public:
    std::vector<GameObject*> thingsToTurnOff;
    std::vector<GameObject*> thingsToTurnOn;

    void Start() override;
    bool IsLastLevel() const;
    void DoLastLevelStuff();
};

}  // namespace hm
