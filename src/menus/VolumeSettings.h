// Keeps the audio at the player's stored volumes (PlayerSettings.h): every frame it hands them to the
// audio service, so that a choice made in any scene, or a wipe of the store, is heard at once. It sits
// on the background-music object, which lives through every scene.
#pragma once

#include "platform/object.h"

namespace hm {

class VolumeSettings : public Component {
public:
    void Awake() override;
    void Update() override;
};

}  // namespace hm
