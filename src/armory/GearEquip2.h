// Equip marker of gear item 2: unlocked when "IsGearSold2" reads 1 at its start.
#pragma once

#include "armory/EquipMarker.h"

namespace hm {

class GearEquip2 : public EquipMarker {
public:
    GearEquip2() : EquipMarker("IsGearSold2") {}
};

}  // namespace hm
