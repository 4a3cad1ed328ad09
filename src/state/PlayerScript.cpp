/*
 * Shows the shared character sheet with buttons over the slotless save, loading once at start and
 * writing on a press of "Save" or after a level-up.
 */
#include "state/PlayerScript.h"

#include "platform/gui.h"
#include "state/SaveDebugScreen.h"
#include "state/SavedVariables.h"

namespace hm {

void PlayerScript::Start() { SavedVariables::Load(); }

void PlayerScript::OnGUI(ImmediateGui& gui) {
    savedebug::DrawCharacterSheet(gui);
    if (gui.Button("Kill Monster")) KillMonster();
    if (gui.Button("Load")) SavedVariables::Load();
    if (gui.Button("Save")) SavedVariables::SaveVariables();
}

void PlayerScript::KillMonster() {
    if (savedebug::KillMonsterAndLevelUp()) SavedVariables::SaveVariables();
}

}  // namespace hm
