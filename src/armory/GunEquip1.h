// Equip marker of gun 1: unlocked when "IsGunSold1" reads 1 at its start.
#pragma once

#include "armory/EquipMarker.h"

namespace hm {

class GunEquip1 : public EquipMarker {
public:
    GunEquip1() : EquipMarker("IsGunSold1") {}
};

}  // namespace hm
