// Installs the game's lines in the first-person kit's routines (kill rewards and counts, head hits,
// grenades thrown, the player's death, the camera look settings).
#pragma once

namespace hm {

class SmoothMouseLook;

void InstallGameKitHooks();

// The game's lines themselves, callable on their own (the hooks call them; tests too).
namespace GameKitHooks {
// The reward of one kill: a draw between 30 and 70 into the kill pop-up, the money and the money gained
// in the mission, saved at once; shows the kill pop-up.
void KillMonster();
// One enemy death: KillMonster, then one more kill for the mission.
void EnemyKilled();
// The dead body has replaced the enemy: the kill pop-up is shown again.
void DeadBodyReplaced();
// A head hit that counts: one more head shot, the head-shot pop-up shown.
void HeadHit();
// A shot of a weapon without a magazine (a grenade thrown): one grenade fewer.
void SingleShotWithoutMagazine();
// The player's death fade has ended: the lost menu, and game time frozen.
void PlayerFadeOutEnd();
// The camera look reads its sensitivity and smoothing from the stored settings.
void CameraLook(SmoothMouseLook& look);
}  // namespace GameKitHooks

}  // namespace hm
