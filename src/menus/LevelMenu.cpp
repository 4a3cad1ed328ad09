#include "menus/LevelMenu.h"

#include <string>

#include "menus/BackButton.h"
#include "platform/scene.h"
#include "state/Variables.h"

namespace hm {

void LevelMenu::Start() {
    // Shown once; the label is not refreshed while the map is open.
    MoneyText->text = std::to_string(Variables::playerMoney);
    backButton2->SetActive(false);
    StartCoroutine(WaittocloseWorldsPanal());
}

void LevelMenu::World1buttonPressed() { StartCoroutine(WorldButton1Wait()); }
void LevelMenu::World2buttonPressed() { StartCoroutine(WorldButton2Wait()); }
void LevelMenu::BackButtonPressed1() { StartCoroutine(BackButton1Wait()); }
void LevelMenu::BackButtonPressed2() { StartCoroutine(BackButton2Wait()); }

Task LevelMenu::WaittocloseWorldsPanal() {
    // The scene is authored with both world panels shown, so their grids have been shown (and have
    // restarted a frozen game clock) before they are put away here.
    co_await WaitForSeconds{0.5f};
    World1Panal->SetActive(false);
    World2Panal->SetActive(false);
}

Task LevelMenu::WorldButton1Wait() {
    co_await WaitForSeconds{0.1f};
    MapPanal->SetActive(false);
    World1Panal->SetActive(true);
    World2Panal->SetActive(false);
    backButton1->SetActive(false);
    backButton2->SetActive(true);
}

Task LevelMenu::WorldButton2Wait() {
    co_await WaitForSeconds{1.5f};
    MapPanal->SetActive(false);
    World1Panal->SetActive(false);
    World2Panal->SetActive(true);
    backButton1->SetActive(false);
    backButton2->SetActive(true);
}

Task LevelMenu::BackButton2Wait() {
    co_await WaitForSeconds{0.1f};
    MapPanal->SetActive(true);
    World1Panal->SetActive(false);
    World2Panal->SetActive(false);
    backButton1->SetActive(true);
    backButton2->SetActive(false);
}

Task LevelMenu::BackButton1Wait() {
    co_await WaitForSeconds{0.1f};
    BackButton::enableWeaponShop = true;
    SceneManager::LoadScene("MainMenu");
}

}  // namespace hm
