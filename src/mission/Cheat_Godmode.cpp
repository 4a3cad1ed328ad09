/*
 * Flips a static flag that outlives scene loads and shows it on the indicator; the mission scene's
 * instance copies it to the player once, shortly after Start.
 */
#include "mission/Cheat_Godmode.h"

#include "platform/fpskit.h"
#include "platform/scene.h"

namespace hm {

void Cheat_Godmode::Start() {
    if (godmodeOn) godmodeOn->SetActive(godmode);
    if (isGameplay) StartCoroutine(Co_CheatInvulnerability());
}

void Cheat_Godmode::SwitchGodMode() {
    godmode = !godmode;
    if (godmodeOn) godmodeOn->SetActive(godmode);
}

Task Cheat_Godmode::Co_CheatInvulnerability() {
    // The flag is read after the wait, so a switch made meanwhile still counts.
    co_await WaitForSeconds{0.2f};
    GameObject* cam = MainCamera();
    CameraControl* control = cam ? cam->GetComponent<CameraControl>() : nullptr;
    if (FPSPlayer* player = control ? control->player() : nullptr) player->invulnerable = godmode;
}

}  // namespace hm
