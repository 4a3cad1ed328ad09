// Shared parts of the two save debug screens (PlayerScript, MultiIndexSaving): the character sheet they
// draw and the level-up rule of their "Kill Monster" button.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/gui.h"

namespace hm::savedebug {

// Draws rows 2 to 9 of the screen: the name field (typing goes straight into Variables::playerName) and
// the level, experience and statistics labels.
void DrawCharacterSheet(ImmediateGui& gui);

// Adds a random 5..199 experience; when it reaches the threshold, levels up once and returns true (the
// caller then saves). Returns false when nothing else changed.
bool KillMonsterAndLevelUp();

// The short general form of a float, up to seven significant digits (1, 1.1, 3.3).
std::string ShortFloat(float v);

// The slot text as a decimal 32-bit int (optional sign, digits only, in range), or nothing.
std::optional<int> ParseSlot(std::string_view text);

}  // namespace hm::savedebug
