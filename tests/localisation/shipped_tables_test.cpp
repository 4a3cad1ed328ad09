// The language tables the game ships: each loads cleanly through the table loader with every key and a
// text for each, keeps the placeholders of the English text, draws with the window's fonts, and is the
// one the device's locale or the runner's --language picks.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/desktop/GlyphRanges.h"
#include "localisation/Localisation.h"
#include "state/test_env.h"
#include "support/runner_harness.h"

namespace hm {
namespace {

// Each name serves as the file's stem, the configured language, the system-language name and the
// test's name. A new table must be added here too, or the folder test fails.
const std::vector<std::string> kShippedLanguages = {"English", "Russian", "German", "French", "Spanish", "Portuguese"};

// The table of `language` as the game loads it, with the lines logged by the load.
struct LoadedTable {
    Localisation::StringMap entries;
    SystemLanguage language;
    std::vector<std::string> log;
};

// Runs the whole life of an engine for one table and returns copies. A caller with an engine of
// its own running has to shut it down first, as the DeviceLocale test does.
LoadedTable LoadShipped(const std::string& language) {
    Localisation::Unload();
    // Declared before the engine starts, so the scratch folder lasts until after Shutdown.
    const test_env::ScratchDir data;
    engine::EngineConfig cfg;
    cfg.dataDir = data.path();
    cfg.resourceDir = HM_TEST_RESOURCE_DIR;
    cfg.language = language;
    engine::Engine::Instance().Init(cfg);
    // The mark is set after Init, so the captured log holds only what detecting and loading the
    // language wrote.
    const auto mark = test_env::LogMark();
    Localisation::DetectLanguage();
    Localisation::LoadLanguage();
    // The entries are copied out here because the Unload below drops the static table.
    LoadedTable t{Localisation::stringsDict, Localisation::CurrentLanguage, test_env::LogLines(mark)};
    engine::Engine::Instance().Shutdown();
    Localisation::Unload();
    return t;
}

std::set<std::string> KeysOf(const Localisation::StringMap& m) {
    std::set<std::string> keys;
    for (const auto& [key, text] : m) keys.insert(key);
    return keys;
}

// The placeholders a text carries ({0}, {name}, %d, %s, ...), in order.
std::vector<std::string> PlaceholdersOf(const std::string& text) {
    // The first branch takes a brace pair with no braces inside, such as "{0}" or "{name}". The
    // second takes a percent sign with optional flags, width and precision, then a letter or
    // another percent sign, such as "%d", "%5.2f" or "%%".
    static const std::regex placeholder(R"(\{[^{}]*\}|%[-+ #0]*[0-9]*(?:\.[0-9]+)?[a-zA-Z%])");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) found.push_back(it->str());
    return found;
}

// Decodes UTF-8; nullopt for a malformed sequence (a stray byte, a truncated or overlong sequence, a surrogate).
std::optional<std::u32string> DecodeUtf8(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
        // continuation byte such as 0x80 fits no pattern and gives 0, which the next line rejects
        // together with a sequence running past the end.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > s.size()) return std::nullopt;
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For 0xC3 0xBC that leaves 3, and the loop makes it (3 << 6) | 0x3C =
        // 0xFC, which is "ü".
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            // Each following byte must have the form 10xxxxxx. Its low six bits are the payload.
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        // Indexed by length, this is the smallest code point that needs that many bytes. 0xC0 0xAF
        // decodes to 0x2F, below the 0x80 for two bytes, and is refused as overlong. 0xED 0xA0
        // 0x80 decodes to 0xD800, a surrogate.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        out.push_back(c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// Comparing whole sets catches both a listed language without a file and a file that is not listed
// and would go untested.
TEST(ShippedTableFiles, TheFolderHoldsExactlyTheTablesTheTestsCover) {
    std::set<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(std::string(HM_TEST_RESOURCE_DIR) + "/Localisation"))
        if (e.path().extension() == ".xml") files.insert(e.path().stem().string());
    EXPECT_EQ(files, std::set<std::string>(kShippedLanguages.begin(), kShippedLanguages.end()));
    // The name is turned into the enum value and back, and only a name the system knows returns
    // unchanged.
    for (const auto& name : files)
        EXPECT_STREQ(SystemLanguageName(SystemLanguageFromName(name)), name.c_str())
            << name << ".xml is not named after a system language, so no device can load it";
}

TEST(Utf8Decoder, RejectsMalformedText) {
    // The literal is split after \x9F because the "e" that follows is a hex digit and would be
    // read as part of the escape.
    EXPECT_EQ(DecodeUtf8("Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\xA6"), std::u32string(U"Grüße …"));
    // In order: a lead byte with nothing after it, a lone continuation byte, an overlong slash, a
    // surrogate, and a three-byte sequence cut short after a good character.
    for (const char* bad : {"\xC3", "\x80", "\xC0\xAF", "\xED\xA0\x80", "a\xE2\x80"}) EXPECT_EQ(DecodeUtf8(bad), std::nullopt);
}

TEST(WindowFontRanges, HoldTheLettersOfTheLanguagesTheGameIsWrittenIn) {
    const std::u32string letters = U"ßäöüÄÖÜéèêëàâçîïôûùœŒÉÀÇ«»ñáíóúÑ¿¡ãõÃÕ€ёЁйЙ…–—’“”★☆";
    for (char32_t c : letters)
        EXPECT_TRUE(desktop::CanvasFontsCover(c)) << "U+" << std::hex << std::uppercase << static_cast<unsigned>(c);
    // A control character, a Chinese character and an emoji must be refused. Without them a check
    // that accepted everything would pass.
    for (char32_t c : {U'\u0019', U'\u4E2D', U'\U0001F600'}) EXPECT_FALSE(desktop::CanvasFontsCover(c));
}

// Loads English next to the table under test, as the reference for keys and placeholders. For the
// English parameter the table is compared with itself.
class ShippedTable : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        english = LoadShipped("English");
        table = LoadShipped(GetParam());
    }
    LoadedTable english, table;
};

TEST_P(ShippedTable, LoadsWithoutAnErrorAndHoldsEveryEnglishKeyWithAText) {
    EXPECT_STREQ(SystemLanguageName(table.language), GetParam().c_str());
    // The log must consist of exactly this one line, so any further message from the loader fails
    // the test as well.
    EXPECT_EQ(table.log, std::vector<std::string>{"info: LoadLanguage: " + GetParam()})
        << "no fallback to English, no repeated key";
    // Two empty tables would have equal keys, so the comparison below means something only once
    // English is known to have entries.
    ASSERT_FALSE(english.entries.empty());
    EXPECT_EQ(KeysOf(table.entries), KeysOf(english.entries));
    for (const auto& [key, text] : table.entries) {
        EXPECT_FALSE(text.empty()) << key;
        // front() and back() are undefined on an empty string, so an empty text is reported above
        // and then left.
        if (text.empty()) continue;
        EXPECT_TRUE(text.front() != ' ' && text.back() != ' ') << key << ": '" << text << "'"
                                                             << " (the code joins these texts to numbers, labels centre them)";
    }
}

// The lists are compared in order, so a translation that swaps "{0}" and "{1}" fails even though
// it holds both.
TEST_P(ShippedTable, TextsKeepThePlaceholdersOfTheEnglishText) {
    for (const auto& [key, text] : table.entries) {
        auto it = english.entries.find(key);
        if (it == english.entries.end()) continue;  // reported by the key test
        EXPECT_EQ(PlaceholdersOf(text), PlaceholdersOf(it->second)) << key << ": '" << text << "'";
    }
}

TEST_P(ShippedTable, EveryCharacterIsInTheWindowsFontRanges) {
    for (const auto& [key, text] : table.entries) {
        const auto decoded = DecodeUtf8(text);
        // An assertion that ends the test, because the loop below dereferences the decoded value.
        ASSERT_TRUE(decoded.has_value()) << key << " is not valid UTF-8";
        for (char32_t c : *decoded)
            EXPECT_TRUE(desktop::CanvasFontsCover(c))
                << key << ": U+" << std::hex << std::uppercase << static_cast<unsigned>(c) << " in '" << text << "'";
    }
}

// The game as a player starts it with --language NAME: the main menu and a won mission in that language.
TEST_P(ShippedTable, RunnerLanguageOptionShowsTheTableInTheMenusAndTheMission) {
    test::RunOptions options;
    options.language = GetParam();
    // Each "dump" line adds one entry to run.dumps: the first shows the main menu with the panel
    // hidden, the second the state after the five kills in "Mission 1".
    const test::RunResult run = test::RunScript(R"(boot
seconds 5
press PanelSwitch.Hide
frames 1
dump
scene "Mission 1"
seconds 1
kill 3
kill 2 head
seconds 3
dump
)",
                                                options);
    // These two checks stop the test on failure, since the lines below index into the dumps.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_TRUE(run.Logged("LoadLanguage: " + GetParam()));
    for (const auto& entry : run.Logs()) EXPECT_NE(entry["level"], "error") << entry["text"];
    const auto textOf = [&](const nlohmann::json& dump, const std::string& path) {
        const auto object = test::FindObject(dump, path);
        // A missing object gives a text naming its path, so the comparison fails with a readable
        // message and no field is read from a null value.
        return object.is_null() ? std::string("<no ") + path + ">" : object["text"].get<std::string>();
    };
    EXPECT_EQ(textOf(run.dumps[0], "mainMenu/PlayButton/Text"), table.entries["menu_play"]);
    EXPECT_EQ(textOf(run.dumps[0], "mainMenu/ArmoryButton/Text"), table.entries["menu_armory"]);
    EXPECT_EQ(textOf(run.dumps[1], "Overlay/WonMenu/Panel/Title"), table.entries["mission_won"]);
    EXPECT_EQ(textOf(run.dumps[1], "Overlay/WonMenu/Panel/LevelName"), table.entries["Mission"] + "  1");
    // rfind with position 0 can match only at the start, so this is a prefix test. The number
    // after the plus sign is left open.
    EXPECT_EQ(textOf(run.dumps[1], "EnemyKilled_PopUp/Text").rfind(table.entries["Kill"] + " + ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedTable, ::testing::ValuesIn(kShippedLanguages),
                         [](const auto& info) { return info.param; });

// The device's locale (no language given) picks the table; a language the game has no table for falls
// back to English with the error naming the device's language.
struct LocaleCase {
    const char* locale;
    const char* language;  // the system-language name the locale maps to
    bool shipped;          // whether that language has a table of its own
};

// The cases change the environment of the whole test process, so the fixture saves the locale
// variables and puts them back afterwards.
class DeviceLocale : public ::testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override {
        // The values are copied into strings, because the pointers from getenv may not survive the
        // changes below.
        for (const char* var : kLocaleVariables)
            if (const char* v = std::getenv(var)) saved_.emplace_back(var, v);
        // LC_ALL and LC_MESSAGES take precedence over LANG, so a value inherited from the machine
        // would hide the locale under test.
        for (const char* var : kLocaleVariables) ::unsetenv(var);
        ::setenv("LANG", GetParam().locale, 1);
        Localisation::Unload();
        engine::EngineConfig cfg;
        cfg.dataDir = data_.path();
        cfg.resourceDir = HM_TEST_RESOURCE_DIR;
        cfg.language = "";  // read the locale, as the desktop and phone builds do
        engine::Engine::Instance().Init(cfg);
    }
    void TearDown() override {
        // The test body normally shuts the engine down itself. This covers a run that ended before
        // it got there.
        if (engine::Engine::Instance().initialised()) engine::Engine::Instance().Shutdown();
        Localisation::Unload();
        // Clearing everything first means a variable that was not set before, LANG included, ends
        // up unset again.
        for (const char* var : kLocaleVariables) ::unsetenv(var);
        for (const auto& [var, value] : saved_) ::setenv(var.c_str(), value.c_str(), 1);
    }
    static constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    test_env::ScratchDir data_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_P(DeviceLocale, PicksTheTableOfItsLanguageOrEnglish) {
    const LocaleCase& c = GetParam();
    // This is the only localisation call after the engine starts, so the checks below see the
    // language and log lines it leaves. The text is kept in a string of its own, as the table is
    // replaced further down.
    const std::string shown = Localisation::GetString("menu_play");
    EXPECT_STREQ(SystemLanguageName(Localisation::CurrentLanguage), c.language);
    // The line names the device's language even when it has no table: Italian logs "LoadLanguage:
    // Italian" and then the fallback error.
    EXPECT_EQ(test_env::CountLogged(LogLevel::Info, std::string("LoadLanguage: ") + c.language), 1);
    const std::string fallback = std::string("Файл с языком ") + c.language + " не найден, загружен стандартный: English";
    EXPECT_EQ(test_env::CountLogged(LogLevel::Error, fallback), c.shipped ? 0 : 1);
    // LoadShipped starts the same engine instance, so this one has to be down before the expected
    // text is read.
    engine::Engine::Instance().Shutdown();
    const std::string expected = LoadShipped(c.shipped ? c.language : "English").entries["menu_play"];
    EXPECT_EQ(shown, expected);
}

// The language part decides, whatever the country or encoding: "de_DE.UTF-8" and "de_AT" both give
// German. Italian is a known language without a table, "xx_YY" is no known language, and both end
// in English.
INSTANTIATE_TEST_SUITE_P(
    Locales, DeviceLocale,
    ::testing::Values(LocaleCase{"de_DE.UTF-8", "German", true}, LocaleCase{"de_AT", "German", true},
                      LocaleCase{"fr_FR.UTF-8", "French", true}, LocaleCase{"fr_CA", "French", true},
                      LocaleCase{"es_ES.UTF-8", "Spanish", true}, LocaleCase{"es_MX", "Spanish", true},
                      LocaleCase{"pt_BR.UTF-8", "Portuguese", true}, LocaleCase{"pt_PT", "Portuguese", true},
                      LocaleCase{"ru_RU.UTF-8", "Russian", true}, LocaleCase{"en_GB.UTF-8", "English", true},
                      LocaleCase{"it_IT.UTF-8", "Italian", false}, LocaleCase{"xx_YY", "Unknown", false}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "de_DE.UTF-8" becomes
        // "de_DE_UTF_8".
        std::string name = info.param.locale;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
}  // namespace hm
