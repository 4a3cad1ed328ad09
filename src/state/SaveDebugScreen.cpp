/*
 * Shared by the save screens: the sheet reads and edits the statics of Variables directly, and a
 * kill changes the same values. Nothing here writes a save; the result of KillMonsterAndLevelUp
 * tells the caller when to.
 */
#include "state/SaveDebugScreen.h"

#include <charconv>

#include "platform/math.h"
#include "platform/portability.h"
#include "platform/random.h"
#include "state/Variables.h"

namespace hm::savedebug {

std::string ShortFloat(float v) {
    char buf[32];
    // Seven significant digits take at most 13 characters, as in -1.234567e-05, so the buffer
    // suffices and ec is not checked.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
    return std::string(buf, end);
}

std::optional<int> ParseSlot(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // Parsing stops at the first non-digit without an error: "12a" gives 12 with end before the
    // "a", so the end check rejects it. "-3" passes.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void DrawCharacterSheet(ImmediateGui& gui) {
    gui.BeginHorizontal();
    gui.Label("Player Name: ");
    Variables::playerName = gui.TextField(Variables::playerName);
    gui.EndHorizontal();
    gui.Label("Player Level: " + std::to_string(Variables::playerLevel));
    gui.Label("Player Experience: " + std::to_string(Variables::playerExpereience) + " / " +
              std::to_string(Variables::playerExpereinceTillNextLevel));
    gui.Label("");
    gui.Label("Stats");
    gui.Label("-------");
    gui.Label("Move Speed: " + ShortFloat(Variables::moveSpeed));
    gui.Label("Attack Speed: " + ShortFloat(Variables::attackSpeed));
}

bool KillMonsterAndLevelUp() {
    int& experience = Variables::playerExpereience;
    int& threshold = Variables::playerExpereinceTillNextLevel;
    experience = SaturatingAdd(experience, Random::Range(5, 200));
    if (experience < threshold) return false;
    // One level-up per kill, even when the rest still reaches the new threshold.
    Variables::playerLevel = SaturatingAdd(Variables::playerLevel, 1);
    // Subtract before the threshold doubles: 250 of 100 becomes 150 of 200.
    experience = SaturatingSub(experience, threshold);
    Variables::attackSpeed += 0.3f;
    Variables::moveSpeed += 0.1f;
    threshold = SaturatingAdd(threshold, threshold);  // doubled
    return true;
}

}  // namespace hm::savedebug
