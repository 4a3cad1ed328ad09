/*
 * Start() takes the flag as a snapshot, so a later purchase leaves the lock and button unchanged
 * until a marker starts again.
 */
#include "armory/EquipMarker.h"

#include "platform/prefs.h"

namespace hm {

void EquipMarker::Start() {
    IsGunEquiped = PlayerPrefs::GetInt(flagKey_, 0);
    // A missing key reads 0 and counts as not owned.
    if (IsGunEquiped == 1) {
        LockImage->SetActive(false);
        GunButton->interactable = true;
    } else if (LocksWhenNotOwned()) {
        LockImage->SetActive(true);
        GunButton->interactable = false;
    }
}

void EquipMarker::ShowEquipedText() {
    if (ShowsEquipedText()) EquipedText->SetActive(true);
}

}  // namespace hm
