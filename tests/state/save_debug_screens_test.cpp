// The save debug screens, drawn through a recording immediate-mode interface.
#include <limits>
#include <map>

#include "platform/gui.h"
#include "platform/levels.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "state/MultiIndexSaving.h"
#include "state/PlayerScript.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"
#include "scenes/Game.h"
#include "state/test_env.h"

namespace hm {
namespace {

using test_env::CountLogged;

// Matched against the log as written here, so a change to the wording of the warning in the code
// needs the same change in this constant.
constexpr const char* kNoData = "NO SAVED DATA, PLEASE SAVE YOUR DATA BEFORE YOU TRY AND LOAD ANY INFORMATION";

// Records what a screen draws; presses one button by its label and types into text fields by index.
class FakeGui : public ImmediateGui {
public:
    // Every call in drawing order as kind:text, with row{ and }row around a horizontal group.
    // Tests index into it, so one more label on a screen shifts the positions they use.
    std::vector<std::string> calls;
    std::string press;
    std::map<int, std::string> typing;

    void Label(std::string_view t) override { calls.push_back("label:" + std::string(t)); }
    bool Button(std::string_view t) override {
        calls.push_back("button:" + std::string(t));
        // The label is cleared on the first match, so one drawing presses at most one button even
        // if two share a label.
        if (t != press) return false;
        press.clear();
        return true;
    }
    std::string TextField(std::string_view t) override {
        // The text recorded is what the screen passed in, before any typing. The result is the
        // typed text for this field's index, or the same text back when nothing is typed there.
        calls.push_back("field:" + std::string(t));
        auto it = typing.find(field_++);
        return it != typing.end() ? it->second : std::string(t);
    }
    void BeginHorizontal() override { calls.push_back("row{"); }
    void EndHorizontal() override { calls.push_back("}row"); }

    // One drawing of `c`, pressing `button` (if any) and typing `typed` into the fields.
    template <class C>
    void Draw(C& c, std::string button = {}, std::map<int, std::string> typed = {}) {
        calls.clear();
        // Field indexes count from 0 within one drawing; without the reset, typing meant for field
        // 0 would miss on the second drawing.
        field_ = 0;
        press = std::move(button);
        typing = std::move(typed);
        c.OnGUI(*this);
    }

private:
    int field_ = 0;
};

// The sheet for the initial values, shared by both screens. On PlayerScript the level is at index
// 4, the experience at 5 and the two speeds at 9 and 10.
const std::vector<std::string> kSheet = {
    "row{", "label:Player Name: ", "field:", "}row", "label:Player Level: 1", "label:Player Experience: 0 / 100",
    "label:", "label:Stats", "label:-------", "label:Move Speed: 1", "label:Attack Speed: 3"};

class SaveDebugScreens : public test_env::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Variables holds static values that outlive a test, so they are put back each time;
        // otherwise a level gained in one test would show in the next.
        Variables::ResetToInitialValues();
    }
    // The draw the random source will give next for the kill button.
    static int NextKillDraw(std::uint64_t seed) {
        Random::InitState(seed);
        int r = Random::Range(5, 200);
        // Seeding again rewinds the generator, so the screen's own draw gives the r returned here.
        // Nothing else may draw in between.
        Random::InitState(seed);
        return r;
    }
    FakeGui gui;
};

TEST_F(SaveDebugScreens, PlayerScriptDrawsTheSheetThenItsThreeButtons) {
    PlayerScript screen;
    gui.Draw(screen);
    auto expected = kSheet;
    for (const char* b : {"button:Kill Monster", "button:Load", "button:Save"}) expected.push_back(b);
    EXPECT_EQ(gui.calls, expected);
}

// The slot row comes before the sheet, so on this screen text field 0 is the slot and field 1 the
// player name, while on PlayerScript field 0 is the name.
TEST_F(SaveDebugScreens, MultiIndexSavingDrawsTheSlotRowFirstAndSaveBeforeLoad) {
    MultiIndexSaving screen;
    gui.Draw(screen);
    std::vector<std::string> expected = {"row{", "label:Load From Index: ", "field:0", "}row"};
    expected.insert(expected.end(), kSheet.begin(), kSheet.end());
    for (const char* b : {"button:Kill Monster", "button:Save", "button:Load"}) expected.push_back(b);
    EXPECT_EQ(gui.calls, expected);
}

TEST_F(SaveDebugScreens, AKillReachingTheThresholdLevelsUpOnceAndSaves) {
    Variables::playerExpereience = 99;  // any draw (5 or more) reaches 100
    const int r = NextKillDraw(42);
    PlayerScript screen;
    gui.Draw(screen, "Kill Monster");
    EXPECT_EQ(Variables::playerLevel, 2);
    // The threshold is taken off and the rest is kept: a draw of 5 gives 104, which leaves 4
    // towards the next level.
    EXPECT_EQ(Variables::playerExpereience, 99 + r - 100);
    EXPECT_EQ(Variables::playerExpereinceTillNextLevel, 200);
    // The sheet is drawn before the buttons, so the drawing that took the press still showed the
    // old numbers. A second one is needed to see the new ones.
    gui.Draw(screen);
    EXPECT_EQ(gui.calls[4], "label:Player Level: 2");
    EXPECT_EQ(gui.calls[5], "label:Player Experience: " + std::to_string(99 + r - 100) + " / 200");
    EXPECT_EQ(gui.calls[9], "label:Move Speed: 1.1");
    EXPECT_EQ(gui.calls[10], "label:Attack Speed: 3.3");
    // No Save button was pressed: the level-up itself wrote these keys.
    EXPECT_EQ(PlayerPrefs::GetInt("savedVariable", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("playerLevel", 0), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("playerExpereinceTillNextLevel", 0), 200);
}

TEST_F(SaveDebugScreens, OnlyOneLevelUpPerKillEvenWithExperienceToSpare) {
    Variables::playerExpereience = 5000;
    PlayerScript screen;
    screen.KillMonster();
    EXPECT_EQ(Variables::playerLevel, 2);
    // At least 4900 remains, far above the new threshold, yet the level stays at 2 because one
    // kill tests the threshold once.
    EXPECT_GE(Variables::playerExpereience, 4900);
}

// Loaded from a hand-edited store, the character's numbers may sit at the int limits: the kill button's
// sums hold there instead of wrapping.
TEST_F(SaveDebugScreens, AKillOnNumbersAtTheIntLimitsHoldsThemThere) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    struct Case {
        int experience, threshold, level;
        int experienceAfter, thresholdAfter, levelAfter;
    };
    // In the first case the sum is held at kMax, and taking off a threshold of kMax leaves 0. In
    // the second, kMax less 2^30 remains, and doubling the threshold would give 2^31, so it is
    // held at kMax. In the third, taking off kMin would pass the upper limit, so the experience is
    // held at kMax, while the doubled threshold stays at kMin.
    for (const Case& c : {Case{kMax - 3, kMax, kMax, 0, kMax, kMax},
                          Case{kMax - 3, 1 << 30, 7, kMax - (1 << 30), kMax, 8},
                          Case{0, kMin, 1, kMax, kMin, 2}}) {
        SCOPED_TRACE(testing::Message() << c.experience << " / " << c.threshold);
        PlayerPrefs::DeleteAll();
        Variables::playerExpereience = c.experience;
        Variables::playerExpereinceTillNextLevel = c.threshold;
        Variables::playerLevel = c.level;
        // The numbers go through the store and back before the kill, so the limits must survive
        // saving and loading as well.
        SavedVariables::SaveVariables();
        SavedVariables::Load();
        PlayerScript screen;
        screen.KillMonster();
        EXPECT_EQ(Variables::playerExpereience, c.experienceAfter);
        EXPECT_EQ(Variables::playerExpereinceTillNextLevel, c.thresholdAfter);
        EXPECT_EQ(Variables::playerLevel, c.levelAfter);
        EXPECT_EQ(PlayerPrefs::GetInt("playerExpereience"), c.experienceAfter);
    }
}

TEST_F(SaveDebugScreens, AKillBelowTheThresholdChangesOnlyTheExperienceAndSavesNothing) {
    Variables::playerExpereinceTillNextLevel = 1000;  // no draw reaches it
    const int r = NextKillDraw(3);
    const auto changes = prefs().changeCount();
    PlayerScript screen;
    gui.Draw(screen, "Kill Monster");
    MultiIndexSaving slots;
    // The first kill used up the draw, so the same seed is set again to give the second screen the
    // same r. The two kills then add up to 2 * r.
    Random::InitState(3);
    gui.Draw(slots, "Kill Monster");
    EXPECT_EQ(Variables::playerExpereience, 2 * r);
    EXPECT_EQ(Variables::playerLevel, 1);
    EXPECT_EQ(Variables::moveSpeed, 1.0f);
    EXPECT_EQ(prefs().changeCount(), changes);
    EXPECT_TRUE(prefs().Snapshot().empty());
}

TEST_F(SaveDebugScreens, PlayerScriptStartLoadsAndLoadRestoresTheStoredName) {
    PlayerScript screen;
    screen.Start();
    // The store is empty, so the one warning shows that Start tries to load.
    EXPECT_EQ(CountLogged(LogLevel::Warning, kNoData), 1);

    Variables::playerName = "Alex";
    gui.Draw(screen, "Save");
    // The name is typed without pressing a button, so the stored name and the one in memory now
    // differ, and the Load below has something to restore.
    gui.Draw(screen, {}, {{0, "Typed"}});
    EXPECT_EQ(Variables::playerName, "Typed") << "typing goes straight into the name";
    EXPECT_EQ(PlayerPrefs::GetString("playerName", ""), "Alex") << "typing alone saves nothing";
    gui.Draw(screen, "Load");
    EXPECT_EQ(Variables::playerName, "Alex");
}

TEST_F(SaveDebugScreens, SlotThreeSaveThenSlotFourLoad) {
    MultiIndexSaving screen;
    screen.Start();  // slot "0", never saved
    Variables::playerMoney = 31;
    // The slot field is drawn before the buttons, so the typed 3 is already in force when Save is
    // pressed in the same drawing.
    gui.Draw(screen, "Save", {{0, "3"}});
    EXPECT_EQ(screen.indexSaveSlot, "3");
    // The slot number is appended to each key, giving playerMoney3, and the plain key is left
    // alone.
    EXPECT_EQ(PlayerPrefs::GetInt("playerMoney3", 0), 31);
    EXPECT_EQ(PlayerPrefs::GetInt("savedVariable3", 0), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("playerMoney"));

    // Start has already logged a warning for the empty slot 0; the mark keeps it out of the lines
    // compared below.
    const auto mark = test_env::LogMark();
    Variables::playerMoney = 8;
    gui.Draw(screen, "Load", {{0, "4"}});
    EXPECT_EQ(test_env::LogLines(mark), (std::vector<std::string>{"info: 0", std::string("warning: ") + kNoData}));
    EXPECT_EQ(Variables::playerMoney, 8);

    // The edit reaches the name while the field is drawn, and Load is drawn later, so the loaded
    // name comes last and wins.
    gui.Draw(screen, "Load", {{0, "3"}, {1, "edited"}});
    EXPECT_EQ(Variables::playerMoney, 31);
    EXPECT_EQ(Variables::playerName, "") << "the slot's stored name replaces the edit";
}

class BadSlotText : public SaveDebugScreens, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadSlotText, LogsAndNeitherSavesNorLoads) {
    const std::string text = GetParam();
    // Slot 0 is filled on purpose: if bad text were read as 0, the load would succeed and the
    // money would become 500.
    PlayerPrefs::SetInt("savedVariable0", 1);
    PlayerPrefs::SetInt("playerMoney0", 500);
    const auto keysBefore = prefs().Snapshot().size();

    MultiIndexSaving screen;
    screen.indexSaveSlot = text;
    screen.Start();
    gui.Draw(screen, "Save");
    gui.Draw(screen, "Load");
    // One short of the threshold, so any draw levels up and the kill tries to save.
    Variables::playerExpereience = 99;
    gui.Draw(screen, "Kill Monster");

    EXPECT_EQ(Variables::playerMoney, 0) << "nothing was loaded";
    EXPECT_EQ(prefs().Snapshot().size(), keysBefore) << "nothing was saved";
    EXPECT_EQ(Variables::playerLevel, 2) << "the level-up itself still happens";
    const std::string head = "MultiIndexSaving: save slot \"" + text + "\" is not a whole number; ";
    // Two attempts to load, from Start and from the Load button, against one Save and one level-up
    // below.
    EXPECT_EQ(CountLogged(LogLevel::Warning, head + "nothing was loaded"), 2);
    EXPECT_EQ(CountLogged(LogLevel::Warning, head + "nothing was saved"), 1);
    EXPECT_EQ(CountLogged(LogLevel::Warning, head + "the level-up was not saved"), 1);
}

// The two long numbers lie one above the largest int and one below the smallest, so they must be
// refused rather than wrapped. A leading space is refused as well.
INSTANTIATE_TEST_SUITE_P(Texts, BadSlotText,
                         ::testing::Values("", "abc", "3x", " 3", "2147483648", "-2147483649", "1.5"));

// The minus sign becomes part of the key, so slot -1 is stored apart from slot 1.
TEST_F(SaveDebugScreens, NegativeSlotTextIsASlot) {
    MultiIndexSaving screen;
    gui.Draw(screen, "Save", {{0, "-1"}});
    EXPECT_EQ(PlayerPrefs::GetInt("savedVariable-1", 0), 1);
}

// The two test scenes hold their screens, a background and a way back to the main menu.
struct SceneCase {
    // Also used as the name of the test case, so it may hold only letters, digits and underscores.
    const char* scene;
    const char* firstLabel;
};
class TestSceneCase : public SaveDebugScreens, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(TestSceneCase, DrawsItsScreenAndBackLoadsTheMainMenu) {
    auto& engine = engine::Engine::Instance();
    RegisterGame();
    SceneManager::LoadScene(GetParam().scene);
    // The scene change is given a few frames to finish before the active scene is checked.
    for (int i = 0; i < 3; ++i) engine.RunFrame(1.0f / 60);
    ASSERT_EQ(SceneManager::ActiveSceneName(), GetParam().scene);

    // The engine draws straight into gui without Draw, so no button is pressed and no text typed,
    // and calls holds just this one drawing.
    engine.DrawGui(gui);
    ASSERT_GE(gui.calls.size(), 2u);
    // Index 0 is the opening of the row, so the label that tells the two screens apart is at index
    // 1.
    EXPECT_EQ(gui.calls[1], GetParam().firstLabel);
    EXPECT_EQ(CountLogged(LogLevel::Warning, kNoData), 1) << "the screen loaded at start";

    GameObject* back = FindByPath("Canvas/Back");
    ASSERT_NE(back, nullptr);
    auto* button = back->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    // The handler is checked by name first, so a wrongly wired button shows up here rather than as
    // a wrong scene after the tap.
    EXPECT_EQ(button->HandlerNames(), std::vector<std::string>{"LevelService.LoadLevel(MainMenu)"});
    EXPECT_TRUE(button->Tap());
    for (int i = 0; i < 3; ++i) engine.RunFrame(1.0f / 60);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(Scenes, TestSceneCase,
                         ::testing::Values(SceneCase{"Level1", "label:Player Name: "},
                                           SceneCase{"Level2", "label:Load From Index: "}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace hm
