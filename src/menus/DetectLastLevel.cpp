/*
 * On start, compares the current level's name with one fixed name and, on an exact match, switches
 * two lists of objects.
 */
#include "menus/DetectLastLevel.h"

#include "platform/levels.h"
#include "platform/log.h"

namespace hm {

void DetectLastLevel::Start() {
    if (IsLastLevel()) DoLastLevelStuff();
}

bool DetectLastLevel::IsLastLevel() const { return LevelService::CurrentLevelName() == "Mission 100"; }

void DetectLastLevel::DoLastLevelStuff() {
    Log::Info("Last Level Stuff");
    // Turning off comes first, so an object in both lists ends up active.
    for (GameObject* o : thingsToTurnOff)
        if (o) o->SetActive(false);
    for (GameObject* o : thingsToTurnOn)
        if (o) o->SetActive(true);
}

}  // namespace hm
