#include "menus/Cheat_UnlockLevels.h"

#include <string>

#include "platform/levels.h"
#include "platform/log.h"

namespace hm {

void Cheat_UnlockLevels::UnlockAllLevels() {
    Log::Info("Level Count " + std::to_string(LevelService::ActiveConfiguration().LevelCount()));
    // Every level of the configuration, the menu levels included.
    for (const LevelRecord& level : LevelService::ActiveConfiguration().Levels()) {
        LevelService::SetLocked(level.name, false);
    }
}

}  // namespace hm
