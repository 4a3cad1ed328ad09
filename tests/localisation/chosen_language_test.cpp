// The player's choice of language over the device's: read from the store at the first lookup after the
// device's language, which is read there only; choosing reloads the table at once and re-localises the
// labels that still show their translation.
#include <fstream>

#include "localisation/Dropdown_localise.h"
#include "localisation/Localisation.h"
#include "localisation/LocalisedTexts.h"
#include "localisation/LocalisedUIText.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "state/test_env.h"

namespace hm {
namespace {

using test_env::CountLogged;

// Gives the tests a German device and tables for English, German and French. Spanish and Italian
// deliberately have none, so the tests can tell a device language that was read again, or a choice
// without a table, from the normal path.
class ChosenLanguage : public test_env::EngineTest {
protected:
    void SetUp() override {
        // The table is static and outlives a test, so one left loaded by an earlier test has to go
        // before the first lookup here.
        Localisation::Unload();
        auto dir = resources.path() / "Localisation";
        std::filesystem::create_directories(dir);
        Table(dir / "English.xml", "Play", "Low", "Settings");
        Table(dir / "German.xml", "Spielen", "Niedrig", "Einstellungen");
        Table(dir / "French.xml", "Jouer", "Basse", "Réglages");
        language = "German";
        // The base set-up comes last, so the tables and the device's language are in place when it
        // runs.
        EngineTest::SetUp();
    }
    void TearDown() override {
        Localisation::Unload();
        EngineTest::TearDown();
    }
    static void Table(const std::filesystem::path& file, const char* play, const char* low, const char* settings) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete when this returns.
        std::ofstream(file) << "<strings><string name=\"play\">" << play << "</string><string name=\"low\">" << low
                            << "</string><string name=\"settings\">" << settings << "</string></strings>";
    }
    static void Load(const std::string& name, SceneBuilder builder) {
        SceneManager::Register(name, std::move(builder));
        SceneManager::LoadScene(name);
        // The frames let the labels start, so callers find them already translated.
        for (int i = 0; i < 3; ++i) engine::Engine::Instance().RunFrame(1.0f / 60);
    }
    static Text* Label(const std::string& name, const std::string& key) {
        auto* t = CreateObject(name)->AddComponent<Text>();
        // The text holds the key until LocalisedUIText replaces it with the translation, so the
        // key has to be set before that component is added.
        t->text = key;
        t->gameObject()->AddComponent<LocalisedUIText>();
        return t;
    }
    // Counts the times the device's language was read: a second reading would add a German line,
    // or a Spanish one after the device has changed.
    static int LoadLines() { return CountLogged(LogLevel::Info, "LoadLanguage: German") + CountLogged(LogLevel::Info, "LoadLanguage: Spanish"); }
};

TEST_F(ChosenLanguage, AStoredChoiceIsReadAtTheFirstLookupAfterTheDevicesLanguage) {
    PlayerPrefs::SetString(Localisation::kChosenLanguageKey, "French");
    EXPECT_EQ(Localisation::GetString("play"), "Jouer");
    // The choice decides only which table is used; the device's language is still detected, logged
    // and kept beside it.
    EXPECT_EQ(Localisation::CurrentLanguage, SystemLanguage::German);  // what the device says
    EXPECT_EQ(Localisation::TableLanguage(), SystemLanguage::French);
    EXPECT_EQ(CountLogged(LogLevel::Info, "LoadLanguage: German"), 1);
}

TEST_F(ChosenLanguage, ChoosingReloadsAtOnceAndNeverAsksTheDeviceAgain) {
    EXPECT_EQ(Localisation::GetString("play"), "Spielen");
    engine::Engine::Instance().SetLanguage("Spanish");  // the device changes while the game runs
    Localisation::ChooseLanguage(SystemLanguage::French);
    EXPECT_EQ(Localisation::GetString("play"), "Jouer");
    EXPECT_EQ(PlayerPrefs::GetString(Localisation::kChosenLanguageKey), "French");
    // Back to the device's language: the one read at the first lookup, not the device's new one.
    Localisation::ChooseLanguage(std::nullopt);
    EXPECT_EQ(Localisation::GetString("play"), "Spielen");
    EXPECT_EQ(PlayerPrefs::GetString(Localisation::kChosenLanguageKey), "");
    // The tables went from German to French and back, yet there is one line: a reload caused by a
    // choice does not log it.
    EXPECT_EQ(LoadLines(), 1);
}

TEST_F(ChosenLanguage, AChoiceWithoutATableShowsEnglishAndSaysSo) {
    // This lookup loads the German table first, so the error below can only come from the choice.
    Localisation::GetString("play");
    Localisation::ChooseLanguage(SystemLanguage::Italian);
    EXPECT_EQ(Localisation::GetString("play"), "Play");
    EXPECT_EQ(CountLogged(LogLevel::Error, "Файл с языком Italian не найден, загружен стандартный: English"), 1);
}

TEST_F(ChosenLanguage, EveryLabelStillShowingItsTranslationSwitchesAtOnce) {
    Text *play = nullptr, *rewritten = nullptr;
    Dropdown* quality = nullptr;
    Load("Labels", [&] {
        play = Label("Play", "play");
        rewritten = Label("Rewritten", "settings");
        GameObject* o = CreateObject("Quality");
        quality = o->AddComponent<Dropdown>();
        quality->options = {"low", "play"};
        quality->captionText = CreateObject("Caption", o)->AddComponent<Text>();
        // The caption shows the key "low" before Dropdown_localise is added, so there is something
        // for it to translate.
        quality->RefreshShownValue();
        o->AddComponent<Dropdown_localise>();
    });
    ASSERT_EQ(play->text, "Spielen");
    ASSERT_EQ(quality->captionText->text, "Niedrig");
    rewritten->text = "12 / 150";  // written by code after the label was localised: it stays
    Localisation::ChooseLanguage(SystemLanguage::French);
    EXPECT_EQ(play->text, "Jouer");
    EXPECT_EQ(rewritten->text, "12 / 150");
    // The options keep their order, so the first one stays selected and the caption follows it
    // from "Niedrig" to "Basse".
    EXPECT_EQ(quality->options, (std::vector<std::string>{"Basse", "Jouer"}));
    EXPECT_EQ(quality->captionText->text, "Basse");
    // A second switch shows that a label is measured against its latest translation, "Jouer", and
    // not only against its first.
    Localisation::ChooseLanguage(SystemLanguage::English);
    EXPECT_EQ(play->text, "Play");
}

TEST_F(ChosenLanguage, TheLabelsOfASceneLeftBehindAreForgotten) {
    Load("First", [] {
        for (int i = 0; i < 300; ++i) Label("Label" + std::to_string(i), "play");
    });
    EXPECT_GE(LocalisedTexts::Count(), 300u);
    Load("Second", [] { Label("Only", "play"); });
    // Loading the second scene has to drop all 300 entries of the first, or the next choice of
    // language would reach for labels that are gone.
    EXPECT_EQ(LocalisedTexts::Count(), 1u);
    Localisation::ChooseLanguage(SystemLanguage::French);  // nothing of the scene left is touched
    EXPECT_EQ(FindByPath("Only")->GetComponent<Text>()->text, "Jouer");
}

}  // namespace
}  // namespace hm
