// The armory's item selector: shows one gun offer of six, or one gear offer of three, at a time.
#pragma once

#include "platform/object.h"

namespace hm {

class WeaponsMenu : public Component {
public:
    GameObject* Gun1 = nullptr;
    GameObject* Gun2 = nullptr;
    GameObject* Gun3 = nullptr;
    GameObject* Gun4 = nullptr;
    GameObject* Gun5 = nullptr;
    GameObject* Gun6 = nullptr;
    GameObject* Gear1 = nullptr;
    GameObject* Gear2 = nullptr;
    GameObject* Gear3 = nullptr;

    void Gun1ButtonPressed();
    void Gun2ButtonPressed();
    void Gun3ButtonPressed();
    void Gun4ButtonPressed();
    void Gun5ButtonPressed();
    void Gun6ButtonPressed();
    void Gear1ButtonPressed();
    void Gear2ButtonPressed();
    void Gear3ButtonPressed();

private:
    void ShowGun(int index);   // 0..5
    void ShowGear(int index);  // 0..2
};

}  // namespace hm
