// Random draws, resource names, the device language, the log, the device settings and transforms.
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine_fixture.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/resources.h"

namespace hm::enginetest {
namespace {

// ---------------------------------------------------------------------------------------------------
// Random

TEST_F(EngineTest, SameSeedSameDrawsDifferentSeedOtherDraws) {
    // Each call sets the seed again, so a sequence depends on its seed alone and not on the draws
    // made before it.
    auto draw = [](std::uint64_t seed) {
        Random::InitState(seed);
        std::vector<int> v;
        for (int i = 0; i < 32; ++i) v.push_back(Random::Range(0, 1000));
        return v;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
}

// The first pair is what the caller passes, the second what may come out, both ends included.
// Range(30, 70) gives 30 to 69; with the bounds reversed, Range(70, 30) gives 31 to 70, so the
// first argument can be drawn and the second can't.
struct RangeCase {
    int min, max;
    int lo, hi;  // every draw is in [lo, hi] and both ends are reached
};

class RandomRangeTest : public EngineTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RandomRangeTest, DrawsCoverTheDocumentedRange) {
    const RangeCase& c = GetParam();
    // A fixed seed makes the draws the same in every run, so the test can't fail now and then by
    // chance.
    Random::InitState(99);
    std::set<int> seen;
    // The widest case has 40 values, so each comes up about 500 times on average and a value left
    // out points to the range, not to luck.
    for (int i = 0; i < 20000; ++i) {
        int v = Random::Range(c.min, c.max);
        ASSERT_GE(v, c.lo) << c.min << ".." << c.max;
        ASSERT_LE(v, c.hi) << c.min << ".." << c.max;
        seen.insert(v);
    }
    EXPECT_EQ(*seen.begin(), c.lo);
    EXPECT_EQ(*seen.rbegin(), c.hi);
    // With both ends right, the number of different values shows that there are no gaps: for 30 to
    // 69 it must be 69 - 30 + 1 = 40.
    EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo + 1);
}

INSTANTIATE_TEST_SUITE_P(Bounds, RandomRangeTest,
                         ::testing::Values(RangeCase{30, 70, 30, 69},    // half-open
                                           RangeCase{0, 1, 0, 0},        // one value
                                           RangeCase{5, 5, 5, 5},        // equal bounds give the bound
                                           RangeCase{70, 30, 31, 70},    // reversed: (max, min]
                                           RangeCase{-3, 3, -3, 2},      // negatives
                                           RangeCase{3, -3, -2, 3}));

TEST_F(EngineTest, FloatDrawsStayInTheirRange) {
    Random::InitState(5);
    for (int i = 0; i < 10000; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        // Reversed bounds are accepted for floats too, but here either end may be returned, while
        // Value never reaches 1.
        float r = Random::Range(2.0f, -1.0f);
        ASSERT_GE(r, -1.0f);
        ASSERT_LE(r, 2.0f);
    }
}

// A second Init with the same seed must start the draws over. The range of 2^30 values makes it
// very unlikely that two unrelated draws agree.
TEST_F(EngineTest, InitSeedsTheSource) {
    engine::EngineConfig cfg;
    cfg.seed = 1234;
    engine::Engine::Instance().Init(cfg);
    int a = Random::Range(0, 1 << 30);
    engine::Engine::Instance().Init(cfg);
    EXPECT_EQ(Random::Range(0, 1 << 30), a);
}

// ---------------------------------------------------------------------------------------------------
// Resources

class ResourceTest : public EngineTest {
protected:
    // The files are in place before the engine is pointed at them. The base set-up comes first and
    // the Init after it, since it is this last configuration, with the resource folder, that the
    // tests must run under.
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("hm-res-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "res" / "Localisation");
        Write(root / "res" / "Localisation" / "English.xml", "<xml/>");
        Write(root / "res" / "Localisation" / "English.txt", "text");
        Write(root / "res" / "notes.txt", "notes");
        Write(root / "res" / "plain", "bare");
        // Lies beside the resource folder, not in it, so that a name leading out of the folder has
        // a real file to find and the test can't pass just because nothing is there.
        Write(root / "secret.txt", "secret");
        EngineTest::SetUp();
        engine::EngineConfig cfg;
        cfg.resourceDir = root / "res";
        engine::Engine::Instance().Init(cfg);
    }
    // The engine is taken down before the folder it reads from is removed.
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(root);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // when the call returns.
    static void Write(const std::filesystem::path& p, const std::string& s) { std::ofstream(p) << s; }
    std::filesystem::path root;
};

// English exists with both endings, and the XML text must win; notes has only the .txt form and
// plain has no ending. The "-" stands in for a missing text, so a failed look-up shows as a plain
// mismatch.
TEST_F(ResourceTest, FindsXmlThenTxtThenTheBareName) {
    EXPECT_EQ(Resources::LoadText("Localisation/English").value_or("-"), "<xml/>");
    EXPECT_EQ(Resources::LoadText("notes").value_or("-"), "notes");
    EXPECT_EQ(Resources::LoadText("plain").value_or("-"), "bare");
    EXPECT_FALSE(Resources::LoadText("Localisation/Klingon").has_value());
}

class EscapeTest : public ResourceTest, public ::testing::WithParamInterface<const char*> {};

// "../secret" would reach secret.txt through the added ending, and "Localisation/../../secret"
// gets there by way of a folder that exists. The other names cover absolute paths, a backslash as
// separator, the empty name and a path that comes back to the resource folder itself.
TEST_P(EscapeTest, NamesThatTryToLeaveTheFolderGiveNothing) {
    EXPECT_FALSE(Resources::LoadText(GetParam()).has_value()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Names, EscapeTest,
                         ::testing::Values("../secret", "Localisation/../../secret", "..", "/etc/passwd",
                                           "/tmp/../etc/hostname", "", "Localisation/..", "..\\secret"));

TEST_F(EngineTest, TemplatesAreFoundByName) {
    Resources::RegisterTemplate(ObjectTemplate{"Box", [](GameObject* p) { return CreateObject("Box", p); }});
    const ObjectTemplate* t = Resources::LoadTemplate("Box");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, "Box");
    // An unknown name gives null, so a caller has to check before using the result.
    EXPECT_EQ(Resources::LoadTemplate("Missing"), nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Device language

struct LocaleCase {
    // The value for LC_ALL; an empty string means that the variable is unset.
    const char* locale;
    SystemLanguage expected;
};

class LocaleTest : public EngineTest, public ::testing::WithParamInterface<LocaleCase> {};

// Environment variables belong to the whole process and outlast a test, so the three that matter
// are set or removed here before anything is read.
TEST_P(LocaleTest, ProcessLocaleGivesTheSystemLanguage) {
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
    if (*GetParam().locale)
        ::setenv("LC_ALL", GetParam().locale, 1);
    else
        ::unsetenv("LC_ALL");
    // An empty name makes the engine work out the language from the environment again; without
    // this call the change of variables would not be picked up.
    engine::Engine::Instance().SetLanguage("");
    EXPECT_EQ(Device::systemLanguage(), GetParam().expected)
        << GetParam().locale << " gave " << SystemLanguageName(Device::systemLanguage());
}

// The encoding after the dot and the "@euro" ending don't affect the result. The region decides
// only between the kinds of Chinese here: CN gives simplified, TW traditional, and none the
// general one. The C and POSIX locales and no locale at all give English, but a code that isn't
// known gives Unknown.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTest,
    ::testing::Values(LocaleCase{"ru_RU.UTF-8", SystemLanguage::Russian}, LocaleCase{"pt_BR", SystemLanguage::Portuguese},
                      LocaleCase{"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
                      LocaleCase{"zh_TW", SystemLanguage::ChineseTraditional}, LocaleCase{"zh", SystemLanguage::Chinese},
                      LocaleCase{"de_DE@euro", SystemLanguage::German}, LocaleCase{"en_US.UTF-8", SystemLanguage::English},
                      LocaleCase{"C", SystemLanguage::English}, LocaleCase{"C.UTF-8", SystemLanguage::English},
                      LocaleCase{"POSIX", SystemLanguage::English}, LocaleCase{"", SystemLanguage::English},
                      LocaleCase{"nb_NO", SystemLanguage::Norwegian}, LocaleCase{"uk_UA", SystemLanguage::Ukrainian},
                      LocaleCase{"xx_YY", SystemLanguage::Unknown}, LocaleCase{"tlh", SystemLanguage::Unknown}),
    [](const ::testing::TestParamInfo<LocaleCase>& info) {
        // A test's name of the locale's letters and digits ("de_DE@euro" -> "de_DE_euro", "" -> "unset").
        std::string name = *info.param.locale ? info.param.locale : "unset";
        // GoogleTest allows only letters, digits and underscores in these names and needs them to
        // differ, so two locales that differ just in punctuation would clash. The cast is needed
        // because isalnum is undefined for negative char values.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// LC_MESSAGES goes before LANG, and LANG counts once LC_MESSAGES is gone. In the last step LC_ALL
// goes before LANG, which is still set to Russian.
TEST_F(EngineTest, LocaleVariablesAreReadInPrecedenceOrder) {
    ::unsetenv("LC_ALL");
    ::setenv("LC_MESSAGES", "fr_FR.UTF-8", 1);
    ::setenv("LANG", "ru_RU.UTF-8", 1);
    engine::Engine::Instance().SetLanguage("");
    EXPECT_EQ(Device::systemLanguage(), SystemLanguage::French);
    ::unsetenv("LC_MESSAGES");
    engine::Engine::Instance().SetLanguage("");
    EXPECT_EQ(Device::systemLanguage(), SystemLanguage::Russian);
    ::setenv("LC_ALL", "es_ES", 1);
    engine::Engine::Instance().SetLanguage("");
    EXPECT_EQ(Device::systemLanguage(), SystemLanguage::Spanish);
}

TEST_F(EngineTest, ConfiguredLanguageNameWinsOverTheLocale) {
    ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
    engine::Engine::Instance().SetLanguage("German");
    EXPECT_EQ(Device::systemLanguage(), SystemLanguage::German);
    // A configured name that isn't known gives Unknown and does not fall back to the Russian
    // locale, so a mistyped setting stays visible.
    engine::Engine::Instance().SetLanguage("Klingon");
    EXPECT_EQ(Device::systemLanguage(), SystemLanguage::Unknown);
    EXPECT_EQ(SystemLanguageFromName("ChineseTraditional"), SystemLanguage::ChineseTraditional);
    EXPECT_STREQ(SystemLanguageName(SystemLanguage::SerboCroatian), "SerboCroatian");
}

// ---------------------------------------------------------------------------------------------------
// Device settings, OpenURL, input

TEST_F(EngineTest, DeviceSettingsStartAtTheirDefaultsAndClampQuality) {
    EXPECT_EQ(Device::targetFrameRate(), -1);
    EXPECT_EQ(Device::qualityNames(),
              (std::vector<std::string>{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"}));
    // The six names have the indexes 0 to 5. A level outside them goes to the nearest end: 17
    // becomes 5 and -4 becomes 0.
    Device::setQualityLevel(2);
    EXPECT_EQ(Device::qualityLevel(), 2);
    Device::setQualityLevel(17);
    EXPECT_EQ(Device::qualityLevel(), 5);
    Device::setQualityLevel(-4);
    EXPECT_EQ(Device::qualityLevel(), 0);
    Device::setResolution(1280, 720, true, 30);
    EXPECT_EQ(Device::requestedWidth(), 1280);
    EXPECT_EQ(Device::requestedHeight(), 720);
    EXPECT_FALSE(Device::quitRequested());
    // Quit only records the request, to be read from the engine; the process itself goes on.
    Device::Quit();
    EXPECT_TRUE(engine::Engine::Instance().QuitRequested());
}

// The text holds a space, a semicolon and "$(", which a shell would act on. It must come out in
// the log exactly as given, and the call reports success though no browser is opened.
TEST_F(EngineTest, OpenUrlHeadlessOnlyLogsTheRequest) {
    EXPECT_TRUE(Device::OpenURL("https://example.com/a b;$(rm -rf ~)"));
    EXPECT_TRUE(Logged(LogLevel::Info, "OpenURL: https://example.com/a b;$(rm -rf ~)"));
}

TEST_F(EngineTest, KeyPressesCountForOneFrame) {
    class Reader : public Component {
    public:
        std::vector<bool> back;
        std::vector<float> moveY;
        void Update() override {
            back.push_back(Input::BackKeyDown());
            moveY.push_back(Input::MoveAxis().y);
        }
    };
    // Set by the scene's builder and used after Load, which has built the scene by the time it
    // returns.
    Reader* r = nullptr;
    Load("Keys", [&] { r = CreateObject("R")->AddComponent<Reader>(); });
    engine::FrameInput in;
    in.backKeyDown = true;
    in.move = {0, 1};
    // The input is given once for three frames. The back key is a press and shows in the first of
    // them alone, while the movement is a state and stays until other input is set.
    engine::Engine::Instance().SetFrameInput(in);
    Frames(3);
    EXPECT_EQ(r->back, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(r->moveY, (std::vector<float>{1, 1, 1})) << "held controls stay";
}

// ---------------------------------------------------------------------------------------------------
// Log

TEST_F(EngineTest, LogKeepsLevelTextAndContextAndFeedsTheSink) {
    std::vector<std::string> sunk;
    engine::Engine::Instance().SetLogSink([&](const engine::LogRecord& r) { sunk.push_back(r.text); });
    GameObject* parent = CreateObject("Canvas");
    GameObject* o = CreateObject("Money", parent);
    Log::Warning("low money", o);
    Log::Error("broken");
    // The sink writes to a local vector by reference, so it has to be removed before the test
    // ends, or a later record would write to a vector that no longer exists.
    engine::Engine::Instance().SetLogSink(nullptr);
    const auto& recs = engine::Engine::Instance().LogRecords();
    // Stops the test if there are fewer than two records, as size() - 2 would then wrap round to a
    // huge index.
    ASSERT_GE(recs.size(), 2u);
    EXPECT_EQ(recs[recs.size() - 2].level, LogLevel::Warning);
    // The record holds the object's full path as text, so it can be read without the object; a
    // record logged without an object has an empty path.
    EXPECT_EQ(recs[recs.size() - 2].contextPath, "Canvas/Money");
    EXPECT_EQ(recs.back().level, LogLevel::Error);
    EXPECT_EQ(recs.back().contextPath, "");
    EXPECT_EQ(sunk, (std::vector<std::string>{"low money", "broken"}));
}

TEST_F(EngineTest, LogOfALongSessionKeepsTheNewestRecordsAndCountsTheRest) {
    auto& eng = engine::Engine::Instance();
    // Earlier records may already be there, so the sum of kept and dropped ones is the starting
    // point. The sum must then grow by exactly the number logged, however many are let go at a
    // time.
    const std::uint64_t before = eng.LogRecordsDropped() + eng.LogRecords().size();
    for (std::size_t i = 0; i < engine::kLogCapacity + 10; ++i) Log::Info("line " + std::to_string(i));
    EXPECT_LE(eng.LogRecords().size(), engine::kLogCapacity);
    EXPECT_EQ(eng.LogRecordsDropped() + eng.LogRecords().size(), before + engine::kLogCapacity + 10)
        << "every record is either kept or counted as let go";
    // The lines are numbered from 0, so the last of capacity + 10 lines is capacity + 9; the
    // newest record must never be the one let go.
    EXPECT_EQ(eng.LogRecords().back().text, "line " + std::to_string(engine::kLogCapacity + 9));
}

// ---------------------------------------------------------------------------------------------------
// Transforms

void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

// A yaw of 90 turns forward from +z to +x and right from +x to -z, leaving up alone. At a pitch of
// 30 the height of forward is -sin 30 = -0.5, just under the limit of -0.49.
TEST_F(EngineTest, DirectionsFollowYawAndPitch) {
    GameObject* o = CreateObject("O");
    ExpectNear(o->forward(), {0, 0, 1});
    o->localEulerAngles = {0, 90, 0};
    ExpectNear(o->forward(), {1, 0, 0});
    ExpectNear(o->right(), {0, 0, -1});
    ExpectNear(o->up(), {0, 1, 0});
    o->localEulerAngles = {30, 0, 0};
    EXPECT_LT(o->forward().y, -0.49f) << "a positive pitch looks down";
    // With the angles back at zero, the object's own axes and the world's agree, so the move ends
    // at z = 2 by either.
    o->localEulerAngles = {0, 0, 0};
    o->Translate({0, 0, 2});
    ExpectNear(o->position(), {0, 0, 2});
}

TEST_F(EngineTest, ChildrenFollowTheirParentAndReparentingKeepsTheWorldPlace) {
    GameObject* parent = CreateObject("Parent");
    parent->localPosition = {10, 0, 0};
    parent->localEulerAngles = {0, 90, 0};
    parent->localScale = {2, 2, 2};
    GameObject* child = CreateObject("Child", parent);
    child->localPosition = {0, 0, 1};
    // The parent's scale comes first, then its turn, then its place: (0, 0, 1) doubles to (0, 0,
    // 2), a yaw of 90 makes that (2, 0, 0), and adding (10, 0, 0) gives (12, 0, 0).
    ExpectNear(child->position(), {12, 0, 0});
    ExpectNear(child->forward(), {1, 0, 0});
    EXPECT_NEAR(child->eulerAngles().y, 90, 1e-3);
    ExpectNear(parent->TransformPoint({0, 1, 0}), {10, 2, 0});

    // Keeping the world place means that the local values are rewritten whenever the parent
    // changes.
    child->SetParent(nullptr);
    ExpectNear(child->position(), {12, 0, 0});
    EXPECT_NEAR(child->eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(child->Path(), "Child");

    child->SetParent(parent);
    ExpectNear(child->position(), {12, 0, 0});
    // The same steps backwards: (12, 0, 0) less the parent's place is (2, 0, 0), turned back it is
    // (0, 0, 2), and halved it is (0, 0, 1), the local position the child began with.
    ExpectNear(child->localPosition, {0, 0, 1});
    // World values are turned into local ones. The height of 4 above the parent is halved by its
    // scale to 2, and the world yaw of 180 less the parent's 90 leaves 90.
    child->setPosition({10, 4, 0});
    ExpectNear(child->localPosition, {0, 2, 0});
    child->setEulerAngles({0, 180, 0});
    EXPECT_NEAR(child->localEulerAngles.y, 90, 1e-3);
    EXPECT_EQ(parent->FindChild("Child"), child);
    EXPECT_EQ(child->Path(), "Parent/Child");

    parent->SetParent(child);  // a cycle is refused
    // Had the call gone through, each object would be the other's parent, and a walk up the chain,
    // such as building a path, would never reach the top.
    EXPECT_EQ(parent->parent(), nullptr);
}

}  // namespace
}  // namespace hm::enginetest
