// The health-pack button: shows the packs owned, is enabled only when a pack can help, and heals the
// player by 100 hit points when pressed.
#pragma once

#include "platform/fpskit.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace hm {

class HealthButton_Script : public Component {
public:
    Button* HealthButton = nullptr;
    Text* RemainingHealthPacks = nullptr;

    void Update() override;
    void addhealth();

    // Whether a pack may be used: one owned and the player below a fixed 100 hit points.
    static bool CanUsePack(int packs, float hitPoints);

private:
    // The player through the main camera (the camera found is kept for the next frames).
    FPSPlayer* CurrentPlayer();

    FPSPlayer* FPSPlayerComponent = nullptr;
    GameObject::Ref camera_;
};

}  // namespace hm
