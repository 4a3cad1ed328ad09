// The weapon inventory store: the equip set (which of the six guns go into missions) as six int flags of
// the preference store, one under each gun's name (1 equipped, 0 not). Absent keys: "MP5" equipped, the
// others not, so a fresh or wiped store gives the set {MP5}.
#pragma once

#include <array>
#include <span>

#include "state/WeaponsEnum.h"

namespace hm {

class InventorySaver {
public:
    InventorySaver() = delete;

    // A new equip set read from the store; any nonzero stored value counts as equipped.
    static std::array<bool, kWeaponsEnumCount> LoadInventory();
    // Writes every element, in index order, under the name of the gun with that index.
    static void SaveEntireInventory(std::span<const bool> dataToSave);
    // Writes 1 (equipped) or 0 under the gun's name.
    static void SaveInventoryItem(WeaponsEnum item, bool equiped);
};

}  // namespace hm
