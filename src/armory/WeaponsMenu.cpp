/*
 * Each button handler passes a fixed index to ShowGun or ShowGear, which shows that offer and
 * hides the others of its group, leaving the other group alone.
 */
#include "armory/WeaponsMenu.h"

#include <array>

namespace hm {

void WeaponsMenu::ShowGun(int index) {
    const std::array<GameObject*, 6> guns{Gun1, Gun2, Gun3, Gun4, Gun5, Gun6};
    // The index is not checked, so callers must stay within 0 to 5, and all six pointers must be
    // set because each one is used.
    guns[static_cast<std::size_t>(index)]->SetActive(true);
    for (int i = 0; i < 6; ++i)
        if (i != index) guns[static_cast<std::size_t>(i)]->SetActive(false);
}

void WeaponsMenu::ShowGear(int index) {
    const std::array<GameObject*, 3> gear{Gear1, Gear2, Gear3};
    gear[static_cast<std::size_t>(index)]->SetActive(true);
    for (int i = 0; i < 3; ++i)
        if (i != index) gear[static_cast<std::size_t>(i)]->SetActive(false);
}

void WeaponsMenu::Gun1ButtonPressed() { ShowGun(0); }
void WeaponsMenu::Gun2ButtonPressed() { ShowGun(1); }
void WeaponsMenu::Gun3ButtonPressed() { ShowGun(2); }
void WeaponsMenu::Gun4ButtonPressed() { ShowGun(3); }
void WeaponsMenu::Gun5ButtonPressed() { ShowGun(4); }
void WeaponsMenu::Gun6ButtonPressed() { ShowGun(5); }
void WeaponsMenu::Gear1ButtonPressed() { ShowGear(0); }
void WeaponsMenu::Gear2ButtonPressed() { ShowGear(1); }
void WeaponsMenu::Gear3ButtonPressed() { ShowGear(2); }

}  // namespace hm
