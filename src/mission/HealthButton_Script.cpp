/*
 * Finds the player through the main camera each frame, then sets the button's state and the pack
 * count from it. A press heals that same player, takes one pack off and saves, so addhealth relies
 * on an earlier Update having found the player.
 */
#include "mission/HealthButton_Script.h"

#include <string>

#include "platform/math.h"
#include "platform/scene.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"

namespace hm {

FPSPlayer* HealthButton_Script::CurrentPlayer() {
    // The main camera found last stands until it goes, is hidden or gives up the tag.
    GameObject* cam = camera_.get();
    if (!cam || !cam->activeInHierarchy() || cam->tag() != "MainCamera") {
        cam = MainCamera();
        // Keeping the camera spares a search in each frame; if none was found, the next call
        // searches again.
        camera_ = GameObject::Ref(cam);
    }
    CameraControl* control = cam ? cam->GetComponent<CameraControl>() : nullptr;
    return control ? control->player() : nullptr;
}

bool HealthButton_Script::CanUsePack(int packs, float hitPoints) { return packs >= 1 && hitPoints < 100.0f; }

void HealthButton_Script::Update() {
    FPSPlayerComponent = CurrentPlayer();
    if (HealthButton) {
        // With one pack, 99.5 hit points enable the button and 100 disable it; without a player it
        // stays disabled.
        HealthButton->interactable =
            FPSPlayerComponent && CanUsePack(Variables::totalHealthPacks, FPSPlayerComponent->hitPoints);
    }
    if (RemainingHealthPacks) RemainingHealthPacks->text = std::to_string(Variables::totalHealthPacks);
}

void HealthButton_Script::addhealth() {
    if (FPSPlayerComponent) FPSPlayerComponent->HealPlayer(100.0f, false);
    Variables::totalHealthPacks = SaturatingSub(Variables::totalHealthPacks, 1);
    SavedVariables::SaveVariables();
}

}  // namespace hm
