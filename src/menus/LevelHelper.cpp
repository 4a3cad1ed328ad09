/*
 * Compares the current level's name with the listed mission numbers and, on a match, raises low
 * supplies and saves them.
 */
#include "menus/LevelHelper.h"

#include <string>

#include "platform/levels.h"
#include "platform/log.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"

namespace hm {

void LevelHelper::Start() {
    for (int n : levelsToHelp) {
        const std::string& current = LevelService::CurrentLevelName();
        // Number 7 matches both "Mission7" and "Mission 7".
        if (current == "Mission" + std::to_string(n) || current == "Mission " + std::to_string(n)) {
            Log::Info("Level helped");
            HelpLevel();
        }
    }
    Log::Info("Current Level " + LevelService::CurrentLevelName());
}

void LevelHelper::HelpLevel() {
    // Works as a floor: 2 packs become 5, while 6 stay 6.
    if (Variables::totalHealthPacks <= 4) Variables::totalHealthPacks = 5;
    if (Variables::totalGernades <= 3) Variables::totalGernades = 4;
    SavedVariables::SaveVariables();
}

}  // namespace hm
