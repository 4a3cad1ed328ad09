// The mission controller: looks the level up in the mission table when the mission starts, keeps the
// countdown and the mission's labels current every frame, decides the outcome (won with one to three
// stars, or lost when time runs out) and runs the mission's menu buttons.
#pragma once

#include <string>
#include <vector>

#include "platform/object.h"
#include "state/SavedVariables.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace hm {

class LevelManager : public Component {
public:
    GameObject* InventoryPanal = nullptr;
    float time = 0.0f;  // countdown, game-time seconds left; goes below 0 when it runs out
    // Process-wide: the outcome freeze flag and the counters of the running mission. The kit's hooks
    // reach them without a controller.
    static inline bool paused = false;
    static inline int EnimesToKill = 0;  // kills so far (counts up from 0)
    static inline int HeadShots = 0;
    static inline int moneyGainedText = 0;  // reward of the most recent kill
    int randomEnimes = 0;  // kills needed to win
    Image* fadeOutImage = nullptr;
    Image* fadeInImage = nullptr;
    GameObject* FadeInImage = nullptr;
    GameObject* OutOfTime = nullptr;
    Text* EnimiesText = nullptr;
    Text* TimeText = nullptr;
    Text* EnimiesKilledLoseMenuText = nullptr;
    Text* TimeLoseMenuText = nullptr;
    Text* HeadShotLoseMenuText = nullptr;
    Text* LevelNameLoseMenuText = nullptr;
    Text* MoneyGainedTextLoseMenu = nullptr;
    Text* EnimiesKilledWonMenuText = nullptr;
    Text* TimeWonMenuText = nullptr;
    Text* HeadShotWonMenuText = nullptr;
    Text* LevelNameWonMenuText = nullptr;
    Text* MoneyGainedTextWonMenu = nullptr;
    Text* EnemyKilled_PopUpText = nullptr;
    GameObject* EnemyKilled_PopUp = nullptr;
    // Copies for the kit's hooks. Weak handles: they read as null once the mission scene is gone, so a
    // kill or a death in another scene never touches a panel that no longer exists.
    static inline GameObject::Ref EnemyKilled_PopUp1;
    GameObject* HeadShotPopUP = nullptr;
    static inline GameObject::Ref HeadShotPopUP1;
    static inline GameObject::Ref LoseMenu1;
    GameObject* LoseMenu = nullptr;
    GameObject* WonMenu = nullptr;
    GameObject* PauseMenu = nullptr;
    GameObject* SettingPanal = nullptr;
    std::vector<GameObject*> EnemySpawner;
    float timeMultiplier = 2.0f;

    void Start() override;
    void Update() override;

    void FadeOut();
    void FadeIn();
    std::string MissionName_Localise() const;
    Task Co_waitToShowWonMenu();
    Task Co_waitToShowLoseMenu();

    // The mission's buttons.
    void PauseButtonClicked();
    void ResumeButtonPressed();
    void SettingButtonPressed();
    void SettingBackButtonPressed();
    void InventoryButtonPressed();
    void CanalButtonPressed();
    void RestartButtonPressed();
    void RetryButtonPressed();
    static void ForceRestart();
    void ContinueButtonPressed();
    void menuButtonPressed();
    void MainMenuButtonPressed();
    void RequestRating();
    void ShareURL();

    Task Co_ResumeButtonPressed();
    Task Co_SettingButtonPressed();
    Task Co_SettingBackButtonPressed();
    Task Co_CanalButtonPressed();
    Task Co_MainMenuButtonPressed();

    // The countdown as the mission shows it: whole minutes, ":", the remaining seconds rounded ("2:5").
    static std::string FormatCountdown(float seconds);
    // The number of stars a win with `timeLeft` seconds earns under `multiplier` (1 to 3).
    static int StarsFor(float timeLeft, float multiplier);

private:
    void AwardStars();
    // A label's text as last made and the values it shows (the countdown: its whole minutes and its
    // seconds as rounded): made again only when they change.
    struct Label {
        std::string text;
        long long a = 0, b = 0;
        bool made = false;
    };
    // Whether the label must be made again to show (a, b); it is taken to show them from now on.
    static bool Stale(Label& label, long long a, long long b = 0);
    static const std::string& Number(Label& label, long long value);
    Label clock_, popup_, gained_, kills_, heads_, enemies_;
    std::string popupWord_;  // the kill pop-up's word, in the language it was made in
    SavedVariables::Memo saved_;
    // Set by the buttons that leave the mission. Outcome sequences still waiting then end without
    // acting, so one of them cannot freeze time again while the main-menu button waits its tenth.
    bool leaving_ = false;
};

}  // namespace hm
