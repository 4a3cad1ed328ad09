// The armory screen of the main menu: the guns tab and the gear tab with their highlights, the nine
// offers with their selector, and the loadout panel's eight equip markers.
#pragma once

#include "platform/object.h"
#include "platform/ui.h"

namespace hm {

class BuyGun1;
class MainMenuManager;

namespace menuscenes {

struct ArmoryParts {
    GameObject* shopPanal = nullptr;
    GameObject* weaponsPanal = nullptr;
    GameObject* gearsPanal = nullptr;
    GameObject* gunsHighlight = nullptr;
    GameObject* gearHighlight = nullptr;
    Button* backButton = nullptr;
    BuyGun1* buyGun1 = nullptr;
};

ArmoryParts BuildArmory(GameObject* parent, MainMenuManager* manager);

}  // namespace menuscenes
}  // namespace hm
