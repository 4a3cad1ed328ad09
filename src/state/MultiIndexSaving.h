// Save debug screen for the save slots: like PlayerScript, with a slot field ("Load From Index: ") whose
// text picks the slot that "Save", "Load" and a level-up use.
//
// The slot text is read as a decimal 32-bit int each time it is used. Text that is no such number
// (empty, letters, out of range) never picks a slot: at scene start and at a press the screen logs a
// warning naming the text and what was skipped, saves and loads nothing, and goes on (a level-up from
// "Kill Monster" still happens in memory, it is only not saved).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/object.h"

namespace hm {

class MultiIndexSaving : public Component {
public:
    // The save slot as typed.
    std::string indexSaveSlot = "0";

    void Start() override;
    void OnGUI(ImmediateGui& gui) override;
    // Grants 5..199 experience; on reaching the threshold levels up once and saves to the slot.
    void KillMonster();

private:
    // The slot, or nothing after logging why `action` is skipped.
    std::optional<int> Slot(std::string_view action) const;
    void SaveToSlot();
    void LoadFromSlot();
};

}  // namespace hm
