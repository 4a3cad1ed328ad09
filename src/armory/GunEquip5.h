// Equip marker of gun 5: unlocked when "IsGunSold5" reads 1 at its start.
#pragma once

#include "armory/EquipMarker.h"

namespace hm {

class GunEquip5 : public EquipMarker {
public:
    GunEquip5() : EquipMarker("IsGunSold5") {}
};

}  // namespace hm
