// Tops up the player's health packs and grenades at the start of the listed missions.
#pragma once

#include <vector>

#include "platform/object.h"

namespace hm {

class LevelHelper : public Component {
public:
    std::vector<int> levelsToHelp;  // mission numbers

    void Start() override;
    void HelpLevel();
};

}  // namespace hm
