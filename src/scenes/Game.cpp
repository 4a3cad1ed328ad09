/*
 * Runs the start-up registrations in one fixed sequence, kit templates first, then the installers,
 * then the scenes, so the installers have all run before any scene is registered here.
 */
#include "scenes/Game.h"

#include "localisation/LocalisationHooks.h"
#include "menus/LevelMapNotices.h"
#include "menus/PlayerSettings.h"
#include "mission/KitHooksInstall.h"
#include "platform/fpskit.h"
#include "scenes/MenuScenes.h"
#include "scenes/MissionScene.h"
#include "scenes/TestScenes.h"

namespace hm {

void RegisterGame() {
    RegisterKitTemplates();
    InstallGameKitHooks();
    PlayerSettings::InstallHooks();
    InstallLocalisationHooks();
    LockedMissionNotice::Install();
    RegisterMissionScenes();
    RegisterMenuScenes();
    RegisterTestScenes();
}

}  // namespace hm
