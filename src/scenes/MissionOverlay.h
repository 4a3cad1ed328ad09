// Keeps the mission's menus above everything the player brings along. The player (created when the
// mission starts) carries a full-screen death fade that is drawn after the scene's own objects; when
// the mission starts, after the player has been created, this moves the menus under a new top-level
// object so that the lost menu stays readable over the black fade.
#pragma once

#include <vector>

#include "platform/object.h"

namespace hm {

class MissionOverlay : public Component {
public:
    std::vector<GameObject*> layers;  // bottom first
    void Start() override;
};

}  // namespace hm
