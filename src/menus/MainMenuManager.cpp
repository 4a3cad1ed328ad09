/*
 * Runs the menu as a set of fixed layouts: a button handler sets the active flags of the panels it
 * cares about, so the last press decides what is shown. Start loads the saved values, seeds them
 * on a first run and may jump straight to the play layout. Update then pushes the stored quality
 * to the device, refreshes the money label and saves, frame after frame.
 */
#include "menus/MainMenuManager.h"

#include <string>

#include "menus/BackButton.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"

namespace hm {

namespace {
inline void Show(GameObject* o) { o->SetActive(true); }
inline void Hide(GameObject* o) { o->SetActive(false); }
}  // namespace

void MainMenuManager::Start() {
    // Must come before the first-run block, or loading would replace the starting values set
    // there.
    SavedVariables::Load();

    // A missing key reads as 1, so a wiped preference store counts as a first run again.
    if (PlayerPrefs::GetInt("FIRSTTIMEOPENING", 1) == 1) {
        Show(firstTimetext);
        Log::Info("First Time Opening");
        PlayerPrefs::SetInt("FIRSTTIMEOPENING", 0);
        PlayerPrefs::SetInt("SelectedQuality", 2);
        // This is an index, not a rate: Setting_script::FrameRateForIndex turns 2 into 30 frames
        // per second.
        PlayerPrefs::SetInt("FrameRates", 2);
        Variables::totalHealthPacks = 3;
        Variables::totalGernades = 3;
        Variables::SensitivityValue = 3.0f;
        Variables::SmoothnessValue = 0.3f;
        Variables::playerMoney = 10000;
        SavedVariables::SaveVariables();
    } else {
        Log::Info("NOT First Time Opening");
    }

    // Through the ordinary setter: the settings panel's mute runs when the state changes.
    toggleAudioMute->setIsOn(PlayerPrefs::GetInt("MuteState") != 1);

    // LevelMenu sets this flag before it loads the main menu, so coming back from the map lands on
    // the play layout. Clearing it makes the next start open normally.
    if (BackButton::enableWeaponShop) {
        BackButton::enableWeaponShop = false;
        PlayButtonPressed();
    }
}

void MainMenuManager::Update() {
    // Reading the store here lets a quality picked in the settings panel hold from the next
    // update.
    Device::setQualityLevel(PlayerPrefs::GetInt("SelectedQuality"));
    MoneyText->text = std::to_string(Variables::playerMoney);
    SavedVariables::SaveVariables();
}

// Leaves mainMenu as it was, unlike the shop and map layouts, which hide it.
void MainMenuManager::PlayButtonPressed() {
    Show(WeaponMainMenu);
    Show(SubmainPanal);
    Hide(ShopPanal);
    Hide(SettingPanal);
    Show(MapPanal);
    Show(WeaponsPanal);
    Hide(GearsPanal);
    Show(WeaponsPanalButtonBackG);
    Hide(GearsPanalButtonBackG);
}

void MainMenuManager::ShopButtonPressed() {
    Hide(mainMenu);
    Hide(WeaponMainMenu);
    Show(SubmainPanal);
    Show(ShopPanal);
    Hide(SettingPanal);
    Hide(MapPanal);
    Hide(WeaponsPanal);
    Hide(GearsPanal);
    // Runs last and decides the tab: WeaponsPanal ends up active although it was hidden above.
    WeaponsPanalbuttonPressed();
}

void MainMenuManager::SettingButtonPressed() {
    Hide(WeaponMainMenu);
    Show(SubmainPanal);
    Hide(ShopPanal);
    Show(SettingPanal);
    Hide(MapPanal);
    Hide(WeaponsPanal);
    Hide(GearsPanal);
    WeaponsPanalbuttonPressed();
}

void MainMenuManager::mapButtonPressed() {
    Hide(mainMenu);
    Hide(WeaponMainMenu);
    Show(SubmainPanal);
    Hide(ShopPanal);
    Hide(SettingPanal);
    Show(MapPanal);
    Hide(WeaponsPanal);
    Hide(GearsPanal);
    WeaponsPanalbuttonPressed();
}

void MainMenuManager::WeaponsPanalbuttonPressed() {
    Show(WeaponsPanal);
    Hide(GearsPanal);
    Show(WeaponsPanalButtonBackG);
    Hide(GearsPanalButtonBackG);
}

void MainMenuManager::GearsPanalbuttonPressed() {
    Hide(WeaponsPanal);
    Show(GearsPanal);
    Hide(WeaponsPanalButtonBackG);
    Show(GearsPanalButtonBackG);
}

// Returns at once; the layout changes about a tenth of a second later, when the coroutine resumes.
void MainMenuManager::BackButtonPressed() { StartCoroutine(waitForClickSound()); }

Task MainMenuManager::waitForClickSound() {
    // Gives the button's click sound time to start before the screen changes.
    co_await WaitForSeconds{0.1f};
    TitleLayout();
}

void MainMenuManager::TitleLayout() {
    Hide(SubmainPanal);
    Show(mainMenu);
    Hide(WeaponMainMenu);
    Hide(ShopPanal);
    Hide(SettingPanal);
    Hide(MapPanal);
    Hide(WeaponsPanal);
    Hide(GearsPanal);
    WeaponsPanalbuttonPressed();
}

void MainMenuManager::LevelMenu() {
    // Shown before the load begins, so that it covers the frames drawn while the scene loads in
    // the background.
    Show(loadingPanal);
    SceneManager::LoadSceneAsync("LevelMenu");
}

void MainMenuManager::loadTestScene() { SceneManager::LoadScene("Level1"); }
void MainMenuManager::loadTestScene1() { SceneManager::LoadScene("Level2"); }
void MainMenuManager::Quit() { Device::Quit(); }

}  // namespace hm
