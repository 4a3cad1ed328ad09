// The device back key: one meaning per screen. Each frame the key goes down, the innermost open panel of
// this scene kind has its own back (or close) button clicked, so the key always does what that button
// does. The class also carries the one-shot request from the level map to open the main menu on its
// play layout.
#pragma once

#include "platform/object.h"
#include "platform/ui.h"

namespace hm {

enum class SceneEnum : int { MainMenu = 0, LevelSelect = 1, Gameplay = 2 };

class BackButton : public Component {
public:
    // A panel counts as open when its own active flag is on (a hidden parent does not matter).
    // To click a button is to invoke its click event directly, whatever its visibility or state.
    struct Fields_MainMenu {
        GameObject* weaponShopPanel = nullptr;
        Button* weaponShopBackButton = nullptr;
        GameObject* settingsPanel = nullptr;
        Button* settingsBackButton = nullptr;
        GameObject* exitPanel = nullptr;
        void Back_MainMenu();
    };

    struct Fields_LevelSelect {
        GameObject* grid1 = nullptr;
        GameObject* grid2 = nullptr;
        Button* backToMainMenu = nullptr;
        Button* backToEpisodeSelect = nullptr;
        void Back_LevelSelect();
    };

    struct Fields_Gameplay {
        GameObject* pausePanel = nullptr;
        GameObject* settingsPanel = nullptr;
        GameObject* inventoryPanel = nullptr;
        GameObject* winPanel = nullptr;
        GameObject* losePanel = nullptr;
        Button* pauseButton = nullptr;
        Button* resumeButton = nullptr;
        Button* settingsBackButton = nullptr;
        Button* inventoryBackButton = nullptr;
        Button* loseToMenuButton = nullptr;
        Button* winToMenuButton = nullptr;
        void Back_Gameplay();
    };

    SceneEnum sceneEnum = SceneEnum::MainMenu;
    Fields_MainMenu fieldsForMainMenu;
    Fields_LevelSelect fieldsForLevelSelect;
    Fields_Gameplay fieldsForGameplay;

    // Set by the level map just before it loads "MainMenu"; read and cleared by the main menu's start.
    static inline bool enableWeaponShop = false;

    void Update() override;
};

}  // namespace hm
