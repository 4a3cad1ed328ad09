// Equip marker of gun 6: unlocked when "IsGunSold6" reads 1 at its start.
#pragma once

#include "armory/EquipMarker.h"

namespace hm {

class GunEquip6 : public EquipMarker {
public:
    GunEquip6() : EquipMarker("IsGunSold6") {}
};

}  // namespace hm
