// The runner's script syntax: one command per line, words separated by blanks, "double quotes" around a
// word that holds blanks (\" and \\ inside quotes), and # outside quotes starting a comment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hm::app {

struct ScriptLine {
    std::vector<std::string> words;
    std::string error;  // non-empty when the line cannot be read (an unclosed quote)
};

ScriptLine TokenizeLine(std::string_view line);

// Strict number readers for command arguments: the whole text must be the number.
std::optional<std::int64_t> ParseInt(std::string_view text);
std::optional<std::uint64_t> ParseUnsigned(std::string_view text);
// A finite decimal number ("1", "-2.5", "1e-3"); no "nan", no "inf".
std::optional<double> ParseFinite(std::string_view text);
// A screen size in pixels, each side from kMinScreenSide to kMaxScreenSide.
inline constexpr std::int64_t kMinScreenSide = 120, kMaxScreenSide = 8192;
inline bool ValidScreenSize(std::int64_t w, std::int64_t h) {
    return w >= kMinScreenSide && w <= kMaxScreenSide && h >= kMinScreenSide && h <= kMaxScreenSide;
}

}  // namespace hm::app
