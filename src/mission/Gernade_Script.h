// The grenade counter: shows the grenades owned and, one second into the mission, hands them to the
// player's grenade weapon as ammunition.
#pragma once

#include "platform/fpskit.h"
#include "platform/object.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace hm {

class Gernade_Script : public Component {
public:
    Text* RemainingGrenades = nullptr;
    int weaponNumber = 10;  // the kit's weapon number of the grenade

    void Start() override;
    void Update() override;
    Task GetGernadeammo();

private:
    GameObject* weaponObj = nullptr;
    WeaponBehavior* WeaponBehaviorComponent = nullptr;
    PlayerWeapons* PlayerWeaponsComponent = nullptr;
};

}  // namespace hm
