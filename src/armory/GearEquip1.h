// Equip marker of gear item 1: unlocked when "IsGearSold1" reads 1 at its start.
#pragma once

#include "armory/EquipMarker.h"

namespace hm {

class GearEquip1 : public EquipMarker {
public:
    GearEquip1() : EquipMarker("IsGearSold1") {}
};

}  // namespace hm
