// The string table: loading, fallback, duplicates, text content, unknown keys and broken tables.
#include <pthread.h>
#include <pugixml.hpp>

#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "localisation/Localisation.h"
#include "platform/scene.h"
#include "state/test_env.h"

namespace hm {
namespace {

using test_env::CountLogged;
using test_env::LogLines;

// Starts and ends each test with no table loaded. The first lookup is what loads a table, so a
// test writes its files and sets the device's language before it calls GetString.
class LocalisationTest : public test_env::EngineTest {
protected:
    void SetUp() override {
        Localisation::Unload();
        EngineTest::SetUp();
    }
    void TearDown() override {
        Localisation::Unload();
        EngineTest::TearDown();
    }
    // Writes resources/Localisation/<language>.xml.
    void WriteTable(const std::string& language, const std::string& xml) {
        auto dir = resources.path() / "Localisation";
        std::filesystem::create_directories(dir);
        // Binary mode keeps line ends and sizes exactly as given, which the byte order mark and 16
        // MB tests rely on. Truncating lets a test replace a broken table with a good one.
        std::ofstream(dir / (language + ".xml"), std::ios::binary | std::ios::trunc) << xml;
    }
    void WriteEntries(const std::string& language, const std::string& entries) {
        WriteTable(language, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>\n" + entries + "\n</strings>\n");
    }
    void SetDeviceLanguage(const std::string& name) { engine::Engine::Instance().SetLanguage(name); }
};

TEST_F(LocalisationTest, PresentKeyGivesItsTextAndTheSameStoredStringEveryTime) {
    WriteEntries("English", R"(<string name="price">Price</string>)");
    const std::string& first = Localisation::GetString("price");
    EXPECT_EQ(first, "Price");
    // Comparing addresses, not texts, shows that no copy is made for each lookup.
    EXPECT_EQ(&Localisation::GetString("price"), &first) << "a present key returns the stored text itself";
    EXPECT_TRUE(Localisation::isLanguageLoaded);
    EXPECT_EQ(Localisation::stringsDict.size(), 1u);
}

TEST_F(LocalisationTest, UnknownKeyGivesTheCaretFormAndLogsEveryTimeWithItsContext) {
    WriteEntries("English", R"(<string name="price">Price</string>)");
    GameObject* label = CreateObject("PriceLabel");
    ASSERT_EQ(Localisation::GetString("price"), "Price");  // the first lookup loads the table
    struct Case {
        const char* key;
        const char* shown;
    };
    // The keys miss "price" by a capital, by everything and by a leading space, so any trimming or
    // case folding in the lookup would be noticed.
    for (const Case& c : {Case{"Price", "^Price"}, Case{"", "^"}, Case{" price", "^ price"}}) {
        // The mark is the log's length before the two lookups, so record `mark` belongs to the
        // call with the label and `mark + 1` to the call without one.
        const auto mark = test_env::LogMark();
        EXPECT_EQ(Localisation::GetString(c.key, label), c.shown);
        EXPECT_EQ(Localisation::GetString(c.key), c.shown);
        EXPECT_EQ(LogLines(mark), (std::vector<std::string>{"error: Unknown string: '" + std::string(c.key) + "'",
                                                             "error: Unknown string: '" + std::string(c.key) + "'"}));
        const auto& records = engine::Engine::Instance().LogRecords();
        EXPECT_EQ(records[mark].contextPath, label->Path());
        EXPECT_EQ(records[mark + 1].contextPath, "");
    }
    // count() is used because operator[] would itself insert the missing key.
    EXPECT_EQ(Localisation::stringsDict.count("Price"), 0u) << "nothing is cached for a missing key";
}

struct ContentCase {
    // Also serves as the test's name, so it must be unique and hold only letters and digits.
    const char* what;
    const char* element;   // the <string name="k"> element, or a tree holding it
    const char* expected;  // the text of "k"
};

class EntryContent : public LocalisationTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(EntryContent, IsTheElementsTextContent) {
    // The element goes inside the <strings> root, so a case that wraps it in further elements
    // shows that entries are found at any depth.
    WriteEntries("English", GetParam().element);
    EXPECT_EQ(Localisation::GetString("k"), GetParam().expected);
    // Tells an entry with empty text from a missing one: the first gives an empty string without
    // an error, the second "^k" with one.
    EXPECT_EQ(CountLogged(LogLevel::Error, "Unknown string: 'k'"), 0);
}

// Spaces around words are kept, but a text of nothing except white space becomes empty. Character
// references work in decimal and hex (&#1052; is М, &#x438; is и), while CDATA is taken literally,
// so its &amp; stays as written. A backslash followed by n remains two characters.
INSTANTIATE_TEST_SUITE_P(
    Entries, EntryContent,
    ::testing::Values(
        ContentCase{"plain", R"(<string name="k">Play</string>)", "Play"},
        ContentCase{"nestedTextConcatenated", R"(<string name="k">Hello<b>World</b></string>)", "HelloWorld"},
        ContentCase{"deepNesting", R"(<a><b><c><string name="k">deep <i>in <u>it</u></i>!</string></c></b></a>)",
                    "deep in it!"},
        ContentCase{"ampersand", R"(<string name="k">Salt &amp; Pepper</string>)", "Salt & Pepper"},
        ContentCase{"entities", R"(<string name="k">&lt;&#1052;&#x438;&gt; &quot;q&quot; &apos;</string>)",
                    "<Ми> \"q\" '"},
        ContentCase{"cdata", R"(<string name="k">a<![CDATA[<b>&amp;]]>c</string>)", "a<b>&amp;c"},
        ContentCase{"spacesKept", R"(<string name="k">  two  words </string>)", "  two  words "},
        ContentCase{"whiteSpaceOnlyIsEmpty", "<string name=\"k\">  \n\t  </string>", ""},
        ContentCase{"emptyElement", R"(<string name="k"/>)", ""},
        ContentCase{"noFurtherEscapes", R"(<string name="k">^{0}\n %s</string>)", "^{0}\\n %s"},
        ContentCase{"commentsDropped", R"(<string name="k">a<!-- note -->b</string>)", "ab"},
        ContentCase{"russian", R"(<string name="k">Миссия</string>)", "Миссия"},
        ContentCase{"entryInsideAnEntry", R"(<string name="k">a<string name="inner">b</string>c</string>)", "abc"},
        ContentCase{"keyIsCaseSensitive",
                    R"(<string name="K">upper</string><string name="k">lower</string>)", "lower"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(LocalisationTest, TableSavedWithAByteOrderMarkAndWindowsLineEndsLoads) {
    // Written with WriteTable because the mark has to be the very first bytes of the file, ahead
    // of the XML declaration that WriteEntries would put there.
    WriteTable("English", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<strings>\r\n"
                          "  <string name=\"Kill\">Kill</string>\r\n</strings>\r\n");
    EXPECT_EQ(Localisation::GetString("Kill"), "Kill");
    EXPECT_TRUE(Localisation::isLanguageLoaded);
}

TEST_F(LocalisationTest, FirstLookupLogsTheLoadStepsInOrderAndLaterLookupsLogNoLoad) {
    // Both keys appear twice with different texts; the first one wins, so "a" gives 1 and "b"
    // gives 3.
    WriteEntries("English", R"(<string name="a">1</string><string name="a">2</string><string name="b">3</string>
                               <string name="b">4</string>)");
    SetDeviceLanguage("French");
    EXPECT_EQ(Localisation::GetString("a"), "1");
    EXPECT_EQ(Localisation::GetString("b"), "3");
    const auto lines = LogLines();
    // The duplicates are in the English file, but the messages name French, the language that was
    // asked for.
    const std::vector<std::string> expected = {
        "info: LoadLanguage: French",
        "error: Файл с языком French не найден, загружен стандартный: English",
        "error: Alias 'a' уже существует в файле French",
        "error: Alias 'b' уже существует в файле French",
    };
    // Start-up may log lines of its own, so only the last four are compared. This check keeps the
    // subtraction below from reaching before the start of the list.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(expected.size()), lines.end()), expected);
    EXPECT_EQ(Localisation::CurrentLanguage, SystemLanguage::French) << "the detected language is kept";

    const auto mark = test_env::LogMark();
    Localisation::GetString("a");
    Localisation::GetString("nothing");
    EXPECT_EQ(LogLines(mark), std::vector<std::string>{"error: Unknown string: 'nothing'"});
}

struct FallbackCase {
    const char* device;
    const char* named;  // the language the fallback error names
};
class Fallback : public LocalisationTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(Fallback, DeviceLanguageWithoutATableLoadsEnglishAndNamesTheDeviceLanguage) {
    WriteEntries("English", R"(<string name="Mission">Mission</string>)");
    // A Russian table is there too, to show that the fallback is English and not just whichever
    // table exists.
    WriteEntries("Russian", R"(<string name="Mission">Миссия</string>)");
    SetDeviceLanguage(GetParam().device);
    EXPECT_EQ(Localisation::GetString("Mission"), "Mission");
    EXPECT_EQ(CountLogged(LogLevel::Error, "Файл с языком " + std::string(GetParam().named) +
                                               " не найден, загружен стандартный: English"),
              1);
    EXPECT_EQ(CountLogged(LogLevel::Info, "LoadLanguage: " + std::string(GetParam().named)), 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, Fallback,
                         ::testing::Values(FallbackCase{"French", "French"}, FallbackCase{"Unknown", "Unknown"},
                                           FallbackCase{"ChineseTraditional", "ChineseTraditional"}),
                         [](const auto& info) { return std::string(info.param.device); });

TEST_F(LocalisationTest, DeviceLanguageWithATableUsesIt) {
    WriteEntries("English", R"(<string name="Mission">Mission</string>)");
    // The second entry for the same key must lose and be reported, and this time the message names
    // the file that was really read.
    WriteEntries("Russian", R"(<string name="Mission">Миссия</string><string name="Mission">Другая</string>)");
    SetDeviceLanguage("Russian");
    const auto mark = test_env::LogMark();
    EXPECT_EQ(Localisation::GetString("Mission"), "Миссия");
    EXPECT_EQ(test_env::LogLines(mark), (std::vector<std::string>{"info: LoadLanguage: Russian",
                                                              "error: Alias 'Mission' уже существует в файле Russian"}));
}

// 16 * 1,048,576 = 16,777,216 bytes, the largest table that still loads.
constexpr std::size_t kSixteenMB = 16u << 20;

// A well-formed table holding "Kill", padded with a comment to exactly `bytes` bytes.
std::string TablePaddedTo(std::size_t bytes) {
    // The fixed parts take 46 and 13 bytes, so a 16 MB table gets 16,777,157 spaces. `bytes` must
    // be at least 59, because the unsigned subtraction would wrap round below that.
    const std::string head = "<strings><string name=\"Kill\">Kill</string><!--", tail = "--></strings>";
    return head + std::string(bytes - head.size() - tail.size(), ' ') + tail;
}

// `depth` entries each nested in the one before, each with one letter of its own: the outer ones hold the
// letters of all inside them, which comes to depth * (depth + 1) / 2 letters in all.
std::string NestedEntries(int depth) {
    // With a depth of 3, k0 holds "xxx", k1 "xx" and k2 "x": 6 letters from 3 in the file. The
    // text grows with the square of the depth while the file grows about in line with it.
    std::string xml = "<strings>";
    for (int i = 0; i < depth; ++i) xml += "<string name=\"k" + std::to_string(i) + "\">x";
    for (int i = 0; i < depth; ++i) xml += "</string>";
    return xml + "</strings>";
}

// Runs `work` on a thread with `stackBytes` of stack.
void OnStackOf(std::size_t stackBytes, const std::function<void()>& work) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, stackBytes), 0);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create takes,
    // so `work` travels through the void pointer instead.
    auto run = [](void* w) -> void* {
        (*static_cast<const std::function<void()>*>(w))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)), 0);
    // `work` is passed by address and belongs to the caller, so the thread has to finish before
    // this returns. It also means that the log is complete when the test reads it.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// A table may nest elements as deep as it likes: loading it, reading its texts and throwing it away take
// no stack per level (half a megabyte would not hold one small frame for each of 50,000 levels).
TEST_F(LocalisationTest, FiftyThousandNestedElementsLoadOnASmallStack) {
    constexpr int kDepth = 50'000;
    std::string deep;
    for (int i = 0; i < kDepth; ++i) deep += "<b>";
    deep += "x";
    for (int i = 0; i < kDepth; ++i) deep += "</b>";
    WriteEntries("English", "<string name=\"deep\">[" + deep + "]</string><string name=\"after\">ok</string>");
    // The table is not loaded yet, so the first lookup does the parsing on the small stack:
    // 524,288 bytes for 50,000 levels is about 10 bytes a level.
    OnStackOf(512 * 1024, [] {
        EXPECT_EQ(Localisation::GetString("deep"), "[x]");
        EXPECT_EQ(Localisation::GetString("after"), "ok");
        EXPECT_TRUE(Localisation::isLanguageLoaded);
        // Unloading happens inside the thread so that releasing the table is held to the small
        // stack as well.
        Localisation::Unload();
    });
    // Searching backwards from position 0 can match only at the start of the line, so this tests
    // for the "error: " prefix.
    for (const auto& line : LogLines()) EXPECT_NE(line.rfind("error: ", 0), 0u) << line;
}

TEST_F(LocalisationTest, ATableOfExactly16MBLoads) {
    // The upper edge of what is allowed; the largerThan16MB case below is one byte longer and must
    // fail.
    WriteTable("English", TablePaddedTo(kSixteenMB));
    EXPECT_EQ(Localisation::GetString("Kill"), "Kill");
    EXPECT_TRUE(Localisation::isLanguageLoaded);
}

struct BrokenCase {
    const char* what;
    // An absent value means that no file is written, which is a different case from an empty
    // string, which writes a file of zero bytes.
    std::optional<std::string> englishXml;  // none: no English table at all
    const char* errorPart;
};
// GoogleTest finds this by its argument type and prints the case's name where it would otherwise
// dump the struct's raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.what; }
class BrokenTable : public LocalisationTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenTable, LogsStaysUnloadedAndLoadsOnceRepaired) {
    if (GetParam().englishXml) WriteTable("English", *GetParam().englishXml);
    EXPECT_EQ(Localisation::GetString("Kill"), "^Kill");
    EXPECT_FALSE(Localisation::isLanguageLoaded);
    bool logged = false;
    for (const auto& line : LogLines())
        if (line.rfind("error: ", 0) == 0 && line.find(GetParam().errorPart) != std::string::npos) logged = true;
    EXPECT_TRUE(logged) << "expected an error mentioning: " << GetParam().errorPart;

    EXPECT_EQ(Localisation::GetString("Kill"), "^Kill") << "still broken: the next lookup tries again";
    // Two lookups gave two load attempts, so a failure is not remembered. That is why the repaired
    // file below is picked up without a call to Unload.
    EXPECT_EQ(CountLogged(LogLevel::Info, "LoadLanguage: English"), 2);

    WriteEntries("English", R"(<string name="Kill">Kill</string>)");
    EXPECT_EQ(Localisation::GetString("Kill"), "Kill");
    EXPECT_TRUE(Localisation::isLanguageLoaded);
}

// A single nameless <string> rejects the whole table, even though "Kill" in it is sound.
// NestedEntries(6000) makes a file far below the size limit, but its texts come to 6000 * 6001 / 2
// = 18,003,000 letters, more than 16,777,216, so the limit on text has to catch it.
INSTANTIATE_TEST_SUITE_P(
    Tables, BrokenTable,
    ::testing::Values(
        BrokenCase{"englishMissing", std::nullopt, "\"Localisation/English\" is missing too"},
        BrokenCase{"notWellFormed", "<strings><string name=\"Kill\">Kill</strings>", "is not well-formed XML"},
        BrokenCase{"notXmlAtAll", "Kill = Kill\n", "is not well-formed XML"},
        BrokenCase{"emptyFile", "", "is not well-formed XML"},
        BrokenCase{"stringWithoutName", "<strings><string name=\"Kill\">Kill</string><string>x</string></strings>",
                   "has a <string> element without a name"},
        BrokenCase{"largerThan16MB", TablePaddedTo(kSixteenMB + 1), "is larger than 16 MB (16777217 bytes)"},
        BrokenCase{"nestedEntriesOver16MBOfText", NestedEntries(6000), "come to more than 16 MB"}),
    [](const auto& info) { return std::string(info.param.what); });

// The tables the game ships.
class ShippedTables : public LocalisationTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Replaces the fixture's set-up instead of extending it, because the engine has to start with
    // the shipped resources and the parameter's language. The data folder is still the fixture's
    // own.
    void SetUp() override {
        Localisation::Unload();
        engine::EngineConfig cfg;
        cfg.dataDir = data.path();
        cfg.resourceDir = HM_TEST_RESOURCE_DIR;
        cfg.language = GetParam();
        engine::Engine::Instance().Init(cfg);
    }
};

// Reads the file with pugixml directly, so the comparison does not depend on Localisation or its
// fallback. A file that fails to load records a failure and gives an empty set.
std::set<std::string> KeysOf(const std::string& language) {
    pugi::xml_document doc;
    std::string path = std::string(HM_TEST_RESOURCE_DIR) + "/Localisation/" + language + ".xml";
    EXPECT_TRUE(doc.load_file(path.c_str())) << path;
    std::set<std::string> keys;
    for (auto n : doc.select_nodes("//string")) keys.insert(n.node().attribute("name").value());
    return keys;
}

TEST_P(ShippedTables, ParseWithoutErrorsAndHoldTheKeysTheCodeUses) {
    for (const char* key : {"Mission", "Kill", "price", "grenade_count", "health_pack_count"}) {
        const std::string& text = Localisation::GetString(key);
        EXPECT_FALSE(text.empty()) << key;
        // A missing key comes back as "^" and the key, so a text that starts with a caret means
        // the table lacks it.
        EXPECT_NE(text.front(), '^') << key;
    }
    // Falling back to English logs an error too, so a language whose table is missing fails here
    // even though every key has a text.
    for (const auto& line : LogLines()) EXPECT_EQ(line.rfind("error: ", 0), std::string::npos) << line;
}

// Drives both the test parameters and the comparison of keys. Each name has to match a file name
// in the Localisation folder and a language name the engine accepts.
constexpr const char* kShippedLanguages[] = {"English", "Russian", "German", "French", "Spanish", "Portuguese"};

TEST_P(ShippedTables, EveryTableHasTheSameKeys) {
    // Compares whole sets, so a key too many fails just like a key too few.
    for (const char* other : kShippedLanguages) EXPECT_EQ(KeysOf(GetParam()), KeysOf(other)) << other;
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedTables, ::testing::ValuesIn(kShippedLanguages));

}  // namespace
}  // namespace hm
