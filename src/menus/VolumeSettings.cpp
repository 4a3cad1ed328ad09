/*
 * Applies the stored volumes in Awake and again every frame, so no change notice is needed.
 */
#include "menus/VolumeSettings.h"

#include "menus/PlayerSettings.h"

namespace hm {

void VolumeSettings::Awake() { PlayerSettings::ApplyVolumes(); }

void VolumeSettings::Update() { PlayerSettings::ApplyVolumes(); }

}  // namespace hm
