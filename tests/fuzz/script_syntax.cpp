// Fuzz target: the runner's script syntax. Any bytes make one script line; the tokeniser must never
// crash, and what it reads must survive a round trip: the words written back quoted read as the same
// words. The number readers must accept only what reads back as the same number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <string>
#include <string_view>

#include "app/ScriptSyntax.h"
#include "script_words.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckNumbers(std::string_view word) {
    using namespace hm::app;
    if (auto i = ParseInt(word)) Check(ParseInt(std::to_string(*i)) == i);
    if (auto u = ParseUnsigned(word)) {
        Check(ParseUnsigned(std::to_string(*u)) == u);
        Check(word.find('-') == std::string_view::npos);
    }
    if (auto d = ParseFinite(word)) Check(std::isfinite(*d));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hm::app;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const ScriptLine parsed = TokenizeLine(line);
    if (!parsed.error.empty()) {
        Check(parsed.words.empty());
        return 0;
    }
    for (const std::string& word : parsed.words) CheckNumbers(word);
    const ScriptLine reread = TokenizeLine(hm::fuzz::QuotedLine(parsed.words));
    Check(reread.error.empty() && reread.words == parsed.words);
    CheckNumbers(line);
    return 0;
}
