#include "scenes/Game.h"

#include "localisation/LocalisationHooks.h"
#include "mission/KitHooksInstall.h"
#include "platform/fpskit.h"
#include "scenes/MenuScenes.h"
#include "scenes/MissionScene.h"

namespace hm {

void RegisterGame() {
    RegisterKitTemplates();
    InstallGameKitHooks();
    InstallLocalisationHooks();
    RegisterMissionScenes();
    RegisterMenuScenes();
}

}  // namespace hm
