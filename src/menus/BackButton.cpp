/*
 * Turns a press of the back key into one click on a button chosen by scene kind and open panels.
 * Update picks the handler from sceneEnum, and each handler tests its panels in a fixed order and
 * acts on the first match only. Panels and buttons left null count as closed or are skipped.
 */
#include "menus/BackButton.h"

#include "platform/input.h"

namespace hm {

namespace {
bool IsOpen(const GameObject* panel) { return panel && panel->activeSelf(); }
void ClickIt(Button* b) {
    if (b) b->Click();
}
}  // namespace

void BackButton::Fields_MainMenu::Back_MainMenu() {
    if (IsOpen(settingsPanel)) {
        ClickIt(settingsBackButton);
    } else if (IsOpen(weaponShopPanel)) {
        ClickIt(weaponShopBackButton);
    } else if (exitPanel) {
        // With neither panel open the key toggles this one: the first press shows it, the next
        // hides it.
        exitPanel->SetActive(!exitPanel->activeSelf());
    }
}

void BackButton::Fields_LevelSelect::Back_LevelSelect() {
    if (IsOpen(grid1) || IsOpen(grid2)) {
        ClickIt(backToEpisodeSelect);
    } else {
        ClickIt(backToMainMenu);
    }
}

void BackButton::Fields_Gameplay::Back_Gameplay() {
    if (IsOpen(inventoryPanel)) {
        ClickIt(inventoryBackButton);
    } else if (IsOpen(winPanel)) {
        ClickIt(winToMenuButton);
    } else if (IsOpen(losePanel)) {
        ClickIt(loseToMenuButton);
    } else if (IsOpen(settingsPanel)) {
        ClickIt(settingsBackButton);
    } else if (IsOpen(pausePanel)) {
        ClickIt(resumeButton);
    } else {
        ClickIt(pauseButton);
    }
}

void BackButton::Update() {
    if (!Input::BackKeyDown()) return;
    switch (sceneEnum) {
        case SceneEnum::MainMenu: fieldsForMainMenu.Back_MainMenu(); break;
        case SceneEnum::LevelSelect: fieldsForLevelSelect.Back_LevelSelect(); break;
        case SceneEnum::Gameplay: fieldsForGameplay.Back_Gameplay(); break;
        default: break;
    }
}

}  // namespace hm
