// How one script line splits into words.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ScriptSyntax.h"

namespace hm::app {
namespace {

// One row of the table: the raw line, the words expected from it, and whether an error is
// expected. Rows leave bad out when the line is well formed.
struct LineCase {
    std::string line;
    std::vector<std::string> words;
    bool bad = false;
};

class Tokenize : public ::testing::TestWithParam<LineCase> {};

TEST_P(Tokenize, SplitsAsTheScriptAuthorMeans) {
    ScriptLine got = TokenizeLine(GetParam().line);
    // Words are compared for bad lines too, and those rows expect none: for an unclosed quote
    // after x, the x already read must not be handed back along with the error.
    EXPECT_EQ(got.words, GetParam().words);
    EXPECT_EQ(!got.error.empty(), GetParam().bad) << got.error;
}

// Outside quotes a # starts a comment even in the middle of a word, so 10# gives 10. Quotes do not
// end a word: pre"fix and"post is one word with a space in it. A carriage return at the end counts
// as blank, so files with Windows line ends read the same.
INSTANTIATE_TEST_SUITE_P(
    Table, Tokenize,
    ::testing::Values(LineCase{"", {}}, LineCase{"   \t ", {}}, LineCase{"# only a comment", {}},
                      LineCase{"frames 10", {"frames", "10"}}, LineCase{"  frames\t10  ", {"frames", "10"}},
                      LineCase{"frames 10 # ten more", {"frames", "10"}},
                      LineCase{"frames 10# glued comment", {"frames", "10"}},
                      LineCase{"scene \"Mission 7\"", {"scene", "Mission 7"}},
                      LineCase{"pref string k \"a # b\"", {"pref", "string", "k", "a # b"}},
                      LineCase{"pref string k \"\"", {"pref", "string", "k", ""}},
                      LineCase{"x \"say \\\"hi\\\"\"", {"x", "say \"hi\""}},
                      LineCase{"x \"back\\\\slash\"", {"x", "back\\slash"}},
                      LineCase{"x a\\b", {"x", "a\\b"}},  // outside quotes a backslash is just a character
                      LineCase{"x pre\"fix and\"post", {"x", "prefix andpost"}},
                      LineCase{"x \"open", {}, true}, LineCase{"x \"ends in backslash\\", {}, true},
                      LineCase{"frames 1\r", {"frames", "1"}}));

TEST(Numbers, ReadOnlyWholeTexts) {
    EXPECT_EQ(ParseInt("42"), 42);
    EXPECT_EQ(ParseInt("-7"), -7);
    EXPECT_EQ(ParseInt("+3"), 3);
    EXPECT_FALSE(ParseInt("4x"));
    EXPECT_FALSE(ParseInt(""));
    EXPECT_FALSE(ParseInt("1.0"));
    // The largest 64-bit unsigned value is accepted, and one more, two lines below, must be
    // refused rather than wrap to 0.
    EXPECT_EQ(ParseUnsigned("18446744073709551615"), 18446744073709551615ull);
    EXPECT_FALSE(ParseUnsigned("18446744073709551616"));
    EXPECT_FALSE(ParseUnsigned("-1"));
    EXPECT_EQ(ParseFinite("0.25"), 0.25);
    EXPECT_EQ(ParseFinite("1e-3"), 1e-3);
    EXPECT_FALSE(ParseFinite("nan"));
    EXPECT_FALSE(ParseFinite("inf"));
    // The text is a well-formed number but lies beyond the range of a double, so it would become
    // infinity.
    EXPECT_FALSE(ParseFinite("1e999"));
    EXPECT_FALSE(ParseFinite("0.5s"));
}

}  // namespace
}  // namespace hm::app
