// The main menu hub: switches the menu's layouts on button presses, shows the money, applies the stored
// graphics quality, runs the one-time set-up of a fresh install and leaves for the level map.
#pragma once

#include "platform/object.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace hm {

class MainMenuManager : public Component {
public:
    Text* MoneyText = nullptr;
    GameObject* mainMenu = nullptr;
    GameObject* WeaponMainMenu = nullptr;
    GameObject* WeaponsPanal = nullptr;
    GameObject* GearsPanal = nullptr;
    GameObject* WeaponsPanalButtonBackG = nullptr;
    GameObject* GearsPanalButtonBackG = nullptr;
    GameObject* SubmainPanal = nullptr;
    GameObject* ShopPanal = nullptr;
    GameObject* SettingPanal = nullptr;
    GameObject* MapPanal = nullptr;
    GameObject* loadingPanal = nullptr;
    GameObject* firstTimetext = nullptr;
    Toggle* toggleAudioMute = nullptr;

    void Start() override;
    void Update() override;

    // Layouts P, S, T, M, G, R; B comes through waitForClickSound.
    void PlayButtonPressed();
    void ShopButtonPressed();
    void SettingButtonPressed();
    void mapButtonPressed();
    void WeaponsPanalbuttonPressed();
    void GearsPanalbuttonPressed();
    void BackButtonPressed();

    void LevelMenu();
    void loadTestScene();
    void loadTestScene1();
    void Quit();
    void MoreGames() {}
    void RequestRating() {}
    void ShareURL() {}

    Task waitForClickSound();

private:
    void TitleLayout();
};

}  // namespace hm
