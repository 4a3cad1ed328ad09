/*
 * Connects the kit's events to the mission's counters, money and panels. InstallGameKitHooks
 * stores small lambdas in the static KitHooks members, and these forward to plain functions that
 * work on the statics of LevelManager and Variables. LevelManager::Start must have published its
 * panels for the pop-ups to show, and its Update turns the counters into labels.
 */
#include "mission/KitHooksInstall.h"

#include "mission/LevelManager.h"
#include "platform/fpskit.h"
#include "platform/math.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/timing.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"

namespace hm {

namespace GameKitHooks {

namespace {
void ShowPanel(const GameObject::Ref& panel) {
    // A reference that yields no object is passed over, so an event without its panel still does
    // the rest of its work.
    if (GameObject* p = panel.get()) p->SetActive(true);
}
}  // namespace

void KillMonster() {
    // The bounds come in this order on purpose: the draw is uniform between 30 and 70 either way.
    const int reward = Random::Range(70, 30);
    // Holds this kill's reward alone, not a sum; LevelManager prints it in the pop-up.
    LevelManager::moneyGainedText = reward;
    ShowPanel(LevelManager::EnemyKilled_PopUp1);
    Variables::playerMoney = SaturatingAdd(Variables::playerMoney, reward);
    Variables::playerMoneyGained = SaturatingAdd(Variables::playerMoneyGained, reward);
    SavedVariables::SaveVariables();
}

void EnemyKilled() {
    KillMonster();
    // Despite its name this counts kills upwards from 0; the mission is won once it reaches
    // randomEnimes.
    LevelManager::EnimesToKill = SaturatingAdd(LevelManager::EnimesToKill, 1);
}

void DeadBodyReplaced() { ShowPanel(LevelManager::EnemyKilled_PopUp1); }

void HeadHit() {
    LevelManager::HeadShots = SaturatingAdd(LevelManager::HeadShots, 1);
    ShowPanel(LevelManager::HeadShotPopUP1);
}

void SingleShotWithoutMagazine() {
    Variables::totalGernades = SaturatingSub(Variables::totalGernades, 1);
}

void PlayerFadeOutEnd() {
    ShowPanel(LevelManager::LoseMenu1);
    // Time is frozen only if the flip leaves paused true, so the flag has to be false beforehand,
    // as LevelManager::Start sets it.
    LevelManager::paused = !LevelManager::paused;
    if (LevelManager::paused) Time::setTimeScale(0.0f);
}

void CameraLook(SmoothMouseLook& look) {
    // A key that was never stored reads as 0.
    look.sensitivity = PlayerPrefs::GetFloat("SensitivityValue", 0.0f);
    look.smoothSpeed = PlayerPrefs::GetFloat("SmoothnessValue", 0.0f);
}

}  // namespace GameKitHooks

void InstallGameKitHooks() {
    // Assigning replaces the earlier hook, so installing again does not make an event count twice.
    KitHooks::onEnemyStart = [](CharacterDamage&) { SavedVariables::Load(); };
    KitHooks::onEnemyKilled = [](CharacterDamage&) { GameKitHooks::EnemyKilled(); };
    KitHooks::onDeadBodyReplaced = [](CharacterDamage&) { GameKitHooks::DeadBodyReplaced(); };
    KitHooks::onHeadHit = [](LocationDamage&) { GameKitHooks::HeadHit(); };
    KitHooks::onSingleShotWithoutMagazine = [](WeaponBehavior&) { GameKitHooks::SingleShotWithoutMagazine(); };
    KitHooks::onPlayerFadeOutEnd = [] { GameKitHooks::PlayerFadeOutEnd(); };
    KitHooks::onCameraLook = [](SmoothMouseLook& look) { GameKitHooks::CameraLook(look); };
}

}  // namespace hm
