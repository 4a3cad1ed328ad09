// Writing script words back as a script line, for the fuzz targets of the runner.
#pragma once

#include <string>
#include <vector>

namespace hm::fuzz {

// A word as a script writes it: in double quotes, with \" and \\ escaped.
inline std::string Quoted(const std::string& word) {
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The words as one line, each quoted.
inline std::string QuotedLine(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words) out += (out.empty() ? "" : " ") + Quoted(word);
    return out;
}

}  // namespace hm::fuzz
