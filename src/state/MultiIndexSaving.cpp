/*
 * Draws an immediate-mode screen that edits the character held in Variables and moves it to and
 * from the save slot typed in a text field. Start, both buttons and a level-up parse that text
 * anew through Slot, so the slot used is whatever the field holds at that moment.
 */
#include "state/MultiIndexSaving.h"

#include "platform/gui.h"
#include "platform/log.h"
#include "state/SaveDebugScreen.h"
#include "state/SavedVariables.h"

namespace hm {

std::optional<int> MultiIndexSaving::Slot(std::string_view action) const {
    auto slot = savedebug::ParseSlot(indexSaveSlot);
    if (!slot)
        Log::Warning("MultiIndexSaving: save slot \"" + indexSaveSlot + "\" is not a whole number; " +
                     std::string(action),
                     gameObject());
    return slot;
}

void MultiIndexSaving::Start() {
    if (auto slot = Slot("nothing was loaded")) SavedVariables::Load(*slot);
}

void MultiIndexSaving::SaveToSlot() {
    if (auto slot = Slot("nothing was saved")) SavedVariables::SaveVariables(*slot);
}

void MultiIndexSaving::LoadFromSlot() {
    if (auto slot = Slot("nothing was loaded")) SavedVariables::Load(*slot);
}

void MultiIndexSaving::OnGUI(ImmediateGui& gui) {
    gui.BeginHorizontal();
    gui.Label("Load From Index: ");
    // Updated before the buttons below are handled, so a press in this pass uses the text the
    // field has just returned.
    indexSaveSlot = gui.TextField(indexSaveSlot);
    gui.EndHorizontal();
    savedebug::DrawCharacterSheet(gui);
    if (gui.Button("Kill Monster")) KillMonster();
    if (gui.Button("Save")) SaveToSlot();
    if (gui.Button("Load")) LoadFromSlot();
}

void MultiIndexSaving::KillMonster() {
    if (!savedebug::KillMonsterAndLevelUp()) return;
    if (auto slot = Slot("the level-up was not saved")) SavedVariables::SaveVariables(*slot);
}

}  // namespace hm
