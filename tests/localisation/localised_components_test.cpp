// The four localised text components and the level-text hook, in scenes of their own.
#include <fstream>

#include "localisation/Dropdown_localise.h"
#include "localisation/Localisation.h"
#include "localisation/LocalisationHooks.h"
#include "localisation/LocalisedTextMesh.h"
#include "localisation/LocalisedUIInChildren.h"
#include "localisation/LocalisedUIText.h"
#include "platform/levels.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "state/test_env.h"

namespace hm {
namespace {

using test_env::CountLogged;

// Localisation keeps its table and current language in static state that outlives a test, so the
// fixture unloads it both before and after each one. Each test then reads only the small
// English.xml written here.
class LocalisedComponents : public test_env::EngineTest {
protected:
    void SetUp() override {
        // Unloading comes before the base SetUp, so the engine does not start with a table left by
        // an earlier test.
        Localisation::Unload();
        EngineTest::SetUp();
        auto dir = resources.path() / "Localisation";
        std::filesystem::create_directories(dir);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a scene loads. "Settings" and "Ultra" are left out on purpose, because the tests expect
        // them to show with a caret.
        std::ofstream(dir / "English.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<strings>
  <string name="Play">Play now</string>
  <string name="Mission">Mission</string>
  <string name="Low">Low quality</string>
  <string name="High">High quality</string>
  <string name="Quality">Quality</string>
</strings>
)";
    }
    void TearDown() override {
        Localisation::Unload();
        EngineTest::TearDown();
    }
    // Builds a scene and runs until its components have started.
    static void Load(const std::string& name, SceneBuilder builder) {
        SceneManager::Register(name, std::move(builder));
        SceneManager::LoadScene(name);
        // The builders fill the test's local pointers by reference, so those pointers may only be
        // read once Load has returned.
        for (int i = 0; i < 3; ++i) engine::Engine::Instance().RunFrame(1.0f / 60);
    }
    static Text* AddLabel(const std::string& name, const std::string& text, GameObject* parent = nullptr) {
        auto* t = CreateObject(name, parent)->AddComponent<Text>();
        t->text = text;
        return t;
    }
};

// "Play" is a key and becomes "Play now". "Settings" is not, so the key itself is shown behind a
// caret, and an empty label follows the same rule and shows the caret alone.
TEST_F(LocalisedComponents, LabelAndTextMeshShowTheTranslationOrTheCaretKey) {
    Text *known = nullptr, *unknown = nullptr, *empty = nullptr;
    TextMesh* mesh = nullptr;
    Load("LocTexts", [&] {
        known = AddLabel("Known", "Play");
        known->gameObject()->AddComponent<LocalisedUIText>();
        unknown = AddLabel("Unknown", "Settings");
        unknown->gameObject()->AddComponent<LocalisedUIText>();
        empty = AddLabel("Empty", "");
        empty->gameObject()->AddComponent<LocalisedUIText>();
        GameObject* m = CreateObject("Sign");
        mesh = m->AddComponent<TextMesh>();
        mesh->text = "Mission";
        m->AddComponent<LocalisedTextMesh>();
        CreateObject("Bare")->AddComponent<LocalisedUIText>();  // no label: nothing to do
        CreateObject("BareMesh")->AddComponent<LocalisedTextMesh>();
    });
    EXPECT_EQ(known->text, "Play now");
    EXPECT_EQ(unknown->text, "^Settings");
    EXPECT_EQ(empty->text, "^");
    EXPECT_EQ(mesh->text, "Mission");
    int withContext = 0;
    // Both the text and the object path must match, so the same error logged without its context
    // object would not be counted.
    for (const auto& r : engine::Engine::Instance().LogRecords())
        if (r.text == "Unknown string: 'Settings'" && r.contextPath == unknown->gameObject()->Path()) ++withContext;
    EXPECT_EQ(withContext, 1) << "the unknown key's error points at the label's object";
}

// The list turns "Play" into "Play now". The label's own component then looks up "Play now", which
// is no key, and so puts a caret before it. "Mission" is looked up once and translates to itself.
TEST_F(LocalisedComponents, InChildrenActsAtCreationSoALabelLocalisedTwiceShowsTheCaretTranslation) {
    Text *twice = nullptr, *once = nullptr;
    Load("LocTwice", [&] {
        twice = AddLabel("Twice", "Play");
        twice->gameObject()->AddComponent<LocalisedUIText>();
        once = AddLabel("Once", "Mission");
        auto* list = CreateObject("List")->AddComponent<LocalisedUIInChildren>();
        // The entries are assigned after AddComponent, so the result depends on the list's awake
        // step running later than this line.
        list->texts = {twice, once};
    });
    EXPECT_EQ(once->text, "Mission");
    EXPECT_EQ(twice->text, "^Play now") << "looked up first by the list at awake, then by its own component";
}

// The list does not look for labels by itself: one that was not entered in it keeps its key.
TEST_F(LocalisedComponents, InChildrenWithAnEmptyListOnlyLogs) {
    Text* label = nullptr;
    Load("LocEmptyList", [&] {
        label = AddLabel("Label", "Play");
        CreateObject("List")->AddComponent<LocalisedUIInChildren>();
    });
    EXPECT_EQ(label->text, "Play");
    EXPECT_EQ(CountLogged(LogLevel::Info, "Не выставлен текст!"), 1);
}

// The null entry stands first, so a loop that stopped at it would leave "Play" on the label.
TEST_F(LocalisedComponents, InChildrenSkipsAMissingEntryAndLocalisesTheRest) {
    Text* label = nullptr;
    Load("LocHole", [&] {
        label = AddLabel("Label", "Play");
        CreateObject("List")->AddComponent<LocalisedUIInChildren>()->texts = {nullptr, label};
    });
    EXPECT_EQ(label->text, "Play now");
}

struct DropdownCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* what;
    std::vector<std::string> options;
    std::string caption;  // what the caption shows when the localiser starts
    std::vector<std::string> expectedOptions;
    std::string expectedCaption;
};
// LocalisedComponents already brings in the gtest base class, so only the parameter interface is
// added. TestWithParam would bring in a second one.
class DropdownLocalise : public LocalisedComponents, public ::testing::WithParamInterface<DropdownCase> {};

TEST_P(DropdownLocalise, TranslatesEveryOptionThenLooksTheCaptionUpByItsText) {
    const auto& c = GetParam();
    Dropdown* dd = nullptr;
    Load("LocDropdown", [&] {
        GameObject* o = CreateObject("Quality");
        dd = o->AddComponent<Dropdown>();
        dd->options = c.options;
        dd->captionText = AddLabel("Label", c.caption, o);
        // The localiser goes on last, when the options and the caption it works on are already
        // set.
        o->AddComponent<Dropdown_localise>();
    });
    EXPECT_EQ(dd->options, c.expectedOptions);
    EXPECT_EQ(dd->captionText->text, c.expectedCaption);
}

// The caption is treated as a key of its own and is not copied from an option. "Low" becomes "Low
// quality", but a caption that already reads "High quality" is no key and gets a caret. With no
// options the caption is still looked up, and "Quality" translates to itself.
INSTANTIATE_TEST_SUITE_P(
    Lists, DropdownLocalise,
    ::testing::Values(
        DropdownCase{"captionShowsAKey", {"Low", "High", "Ultra"}, "Low", {"Low quality", "High quality", "^Ultra"},
                     "Low quality"},
        DropdownCase{"captionAlreadyTranslated", {"Low", "High"}, "High quality", {"Low quality", "High quality"},
                     "^High quality"},
        DropdownCase{"noOptions", {}, "Quality", {}, "Quality"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(LocalisedComponents, DropdownLocaliserWithoutADropdownWarnsAndDoesNothing) {
    Load("LocNoDropdown", [&] { CreateObject("Lonely")->AddComponent<Dropdown_localise>(); });
    bool warned = false;
    // Only the component's name is searched for, so the rest of the warning can be reworded
    // freely.
    for (const auto& r : engine::Engine::Instance().LogRecords())
        if (r.level == LogLevel::Warning && r.text.find("Dropdown_localise") != std::string::npos) warned = true;
    EXPECT_TRUE(warned);
}

// The tag "loc_Mission" makes the hook replace "World 1" with the text of the key "Mission". The
// untagged label has the same component and text, which shows that the tag makes the difference.
TEST_F(LocalisedComponents, LevelTextTaggedLocMissionShowsTheLocalisedWord) {
    InstallLocalisationHooks();
    Text *tagged = nullptr, *other = nullptr;
    Load("LocLevelText", [&] {
        tagged = AddLabel("Title", "World 1");
        tagged->gameObject()->setTag("loc_Mission");
        tagged->gameObject()->AddComponent<LevelText>();
        other = AddLabel("Subtitle", "World 1");
        other->gameObject()->AddComponent<LevelText>();
    });
    EXPECT_EQ(tagged->text, "Mission");
    EXPECT_EQ(other->text, "World 1");
}

}  // namespace
}  // namespace hm
