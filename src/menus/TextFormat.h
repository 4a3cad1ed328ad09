// Fills the numbered places "{0}", "{1}" ... of a text from the language tables.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace hm {

// Copies the pattern, replacing a brace pair around one digit with that argument: "{0} of {1}"
// with "3" and "10" gives "3 of 10". Places with no matching argument, such as "{5}" here or
// "{10}", are copied unchanged, and inserted text is not searched again.
inline std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const std::size_t close = pattern[i] == '{' ? pattern.find('}', i) : std::string_view::npos;
        if (close == i + 2 && pattern[i + 1] >= '0' && pattern[i + 1] <= '9' &&
            static_cast<std::size_t>(pattern[i + 1] - '0') < args.size()) {
            out += *(args.begin() + (pattern[i + 1] - '0'));
            i = close;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace hm
