// Equip marker of gun 3: unlocked when "IsGunSold3" reads 1 at its start.
#pragma once

#include "armory/EquipMarker.h"

namespace hm {

class GunEquip3 : public EquipMarker {
public:
    GunEquip3() : EquipMarker("IsGunSold3") {}
};

}  // namespace hm
