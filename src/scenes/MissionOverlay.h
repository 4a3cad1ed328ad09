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
    // The overlay of the running mission (nullptr outside a mission).
    static MissionOverlay* Running() { return running_; }
    void Start() override;
    void OnDestroy() override;
    // One of the menus or panels is on screen (or the modal dialog is): the player is not aiming, so the
    // front-end frees the pointer and no click fires, whatever the time scale.
    bool MenuShown() const;

private:
    static inline MissionOverlay* running_ = nullptr;
};

}  // namespace hm
