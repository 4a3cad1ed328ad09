// The six guns. The values index the equip set; the name of each value is its preference key.
#pragma once

#include <string_view>

namespace hm {

enum class WeaponsEnum : int { MP5 = 0, Pistol = 1, Knife = 2, AK48 = 3, M16 = 4, Sniper = 5 };

inline constexpr int kWeaponsEnumCount = 6;

// "MP5", "Pistol", "Knife", "AK48", "M16", "Sniper"; empty for a value outside the enumeration.
constexpr std::string_view WeaponsEnumName(WeaponsEnum w) {
    switch (w) {
        case WeaponsEnum::MP5: return "MP5";
        case WeaponsEnum::Pistol: return "Pistol";
        case WeaponsEnum::Knife: return "Knife";
        case WeaponsEnum::AK48: return "AK48";
        case WeaponsEnum::M16: return "M16";
        case WeaponsEnum::Sniper: return "Sniper";
    }
    return {};
}

}  // namespace hm
