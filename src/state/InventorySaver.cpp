#include "state/InventorySaver.h"

#include "platform/prefs.h"

namespace hm {

std::array<bool, kWeaponsEnumCount> InventorySaver::LoadInventory() {
    std::array<bool, kWeaponsEnumCount> set{};
    for (int i = 0; i < kWeaponsEnumCount; ++i) {
        const int def = (i == static_cast<int>(WeaponsEnum::MP5)) ? 1 : 0;
        set[static_cast<std::size_t>(i)] = PlayerPrefs::GetInt(WeaponsEnumName(static_cast<WeaponsEnum>(i)), def) != 0;
    }
    return set;
}

void InventorySaver::SaveEntireInventory(std::span<const bool> dataToSave) {
    for (std::size_t i = 0; i < dataToSave.size(); ++i)
        SaveInventoryItem(static_cast<WeaponsEnum>(i), dataToSave[i]);
}

void InventorySaver::SaveInventoryItem(WeaponsEnum item, bool equiped) {
    // A set longer than the six guns has no key for its extra elements; they are not written.
    const std::string_view key = WeaponsEnumName(item);
    if (key.empty()) return;
    PlayerPrefs::SetInt(key, equiped ? 1 : 0);
}

}  // namespace hm
