// Equip marker of gun 2, which is owned from the start: it unlocks when "IsGunSold2" reads 1 and
// otherwise leaves the lock picture and button as the scene authored them; it never shows the
// equipped marker.
#pragma once

#include "armory/EquipMarker.h"

namespace hm {

class GunEquip2 : public EquipMarker {
public:
    GunEquip2() : EquipMarker("IsGunSold2") {}

protected:
    bool LocksWhenNotOwned() const override { return false; }
    bool ShowsEquipedText() const override { return false; }
};

}  // namespace hm
