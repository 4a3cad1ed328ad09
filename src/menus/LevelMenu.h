// The level map: a worlds screen with one button per world, and a panel per world holding its level
// grid. Every change waits a moment first so that the click sound starts before the screen changes.
#pragma once

#include "platform/object.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace hm {

class LevelMenu : public Component {
public:
    Text* MoneyText = nullptr;
    GameObject* World1Panal = nullptr;
    GameObject* World2Panal = nullptr;
    GameObject* MapPanal = nullptr;
    GameObject* backButton1 = nullptr;  // worlds screen: back to the main menu
    GameObject* backButton2 = nullptr;  // world panel: back to the worlds screen

    void Start() override;

    void World1buttonPressed();
    void World2buttonPressed();
    void BackButtonPressed1();
    void BackButtonPressed2();

    Task WaittocloseWorldsPanal();
    Task WorldButton1Wait();
    Task WorldButton2Wait();
    Task BackButton1Wait();
    Task BackButton2Wait();
};

}  // namespace hm
