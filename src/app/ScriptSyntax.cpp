/*
 * Splits script lines into words and reads numbers strictly. TokenizeLine reports a bad line
 * through ScriptLine::error, while the number readers return nullopt unless the entire text was
 * used up, so a caller can tell a wrong argument from a zero.
 */
#include "app/ScriptSyntax.h"

#include <charconv>
#include <cmath>

#include "platform/portability.h"

namespace hm::app {

ScriptLine TokenizeLine(std::string_view line) {
    ScriptLine out;
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < n) {
        while (i < n && blank(line[i])) ++i;
        if (i >= n || line[i] == '#') break;
        std::string word;
        // Tells a quoted empty word from no word at all: "" sets it while word stays empty, and
        // the empty word is still kept.
        bool any = false;
        while (i < n && !blank(line[i])) {
            char c = line[i];
            if (c == '"') {
                any = true;
                ++i;
                bool closed = false;
                while (i < n) {
                    char q = line[i];
                    // A backslash escapes just a quote or another backslash; before other
                    // characters it stays as it is, so "C:\dir" keeps its backslash.
                    if (q == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                        word.push_back(line[i + 1]);
                        i += 2;
                    } else if (q == '"') {
                        ++i;
                        closed = true;
                        break;
                    } else {
                        word.push_back(q);
                        ++i;
                    }
                }
                if (!closed) {
                    // The words read so far are dropped, so half a command cannot be run by
                    // mistake.
                    out.words.clear();
                    out.error = "unclosed quote";
                    return out;
                }
            } else if (c == '#') {
                break;  // a comment right after a word
            } else {
                word.push_back(c);
                any = true;
                ++i;
            }
        }
        if (any) out.words.push_back(std::move(word));
        if (i < n && line[i] == '#') break;
    }
    return out;
}

std::optional<std::int64_t> ParseInt(std::string_view text) {
    std::int64_t v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars does not accept a leading plus, so it is skipped by hand.
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    // Trailing characters (12x) and values out of range both end up here as nullopt.
    if (text.empty() || ec != std::errc{} || p != e) return std::nullopt;
    return v;
}

std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
    std::uint64_t v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+') ++b;
    if (b == e || *b == '-') return std::nullopt;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc{} || p != e) return std::nullopt;
    return v;
}

std::optional<double> ParseFinite(std::string_view text) {
    double v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v, std::chars_format::general);
    // from_chars does read "inf" and "nan", which is why the finite test is needed.
    if (text.empty() || ec != std::errc{} || p != e || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace hm::app
