// Equip marker of gun 4: unlocked when "IsGunSold4" reads 1 at its start.
#pragma once

#include "armory/EquipMarker.h"

namespace hm {

class GunEquip4 : public EquipMarker {
public:
    GunEquip4() : EquipMarker("IsGunSold4") {}
};

}  // namespace hm
