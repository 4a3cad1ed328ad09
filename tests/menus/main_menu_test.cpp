// The main menu hub: layouts, the back delay, the first run, the sound switch and the play-layout request.
#include <array>
#include <string>

#include "menu_fixture.h"
#include "menus/BackButton.h"
#include "menus/MainMenuManager.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "scenes/SceneKit.h"
#include "state/Variables.h"

namespace hm::menutest {
namespace {

namespace kit = hm::scenekit;

// The ten panels in the order of the layout table's columns.
enum Col { kMain, kWeaponMain, kSubmain, kShop, kSetting, kMap, kWeapons, kGears, kGunsHi, kGearHi, kCols };

// What the scene builder hands back to a test. The panels are kept a second time by column, beside
// the manager's own fields, so that a whole layout can be read and compared in a loop.
struct MiniMenu {
    MainMenuManager* m = nullptr;
    std::array<GameObject*, kCols> panels{};
    int muteCalls = 0;
};

// Points at the running test's menu_ from SetUp to TearDown. It has to be set before the Mini
// scene is built, because the builder and the toggle's listener reach the test only through it.
MiniMenu* g_menu = nullptr;

// Runs again on every load of Mini and overwrites the manager and panel pointers, so after a
// switch the tests reach the new scene's objects through menu_. The mute count is not reset here;
// it runs on over reloads within a test.
void BuildMiniMenu() {
    GameObject* root = CreateObject("Manager");
    g_menu->m = root->AddComponent<MainMenuManager>();
    MainMenuManager* m = g_menu->m;
    // Both arrays are indexed by Col, so their order must follow the enum; a swapped entry would
    // wire a manager field to the wrong panel below.
    const char* names[kCols] = {"mainMenu", "WeaponMainMenu", "SubmainPanal", "ShopPanal", "SettingPanal",
                                "MapPanal", "WeaponsPanal", "GearsPanal", "GunsHighlight", "GearHighlight"};
    // Authored in the title state (the net state of layout B).
    const bool authored[kCols] = {true, false, false, false, false, false, true, false, true, false};
    for (int i = 0; i < kCols; ++i) {
        g_menu->panels[i] = kit::Group(names[i], nullptr);
        g_menu->panels[i]->SetActive(authored[i]);
    }
    auto& p = g_menu->panels;
    m->mainMenu = p[kMain];
    m->WeaponMainMenu = p[kWeaponMain];
    m->SubmainPanal = p[kSubmain];
    m->ShopPanal = p[kShop];
    m->SettingPanal = p[kSetting];
    m->MapPanal = p[kMap];
    m->WeaponsPanal = p[kWeapons];
    m->GearsPanal = p[kGears];
    m->WeaponsPanalButtonBackG = p[kGunsHi];
    m->GearsPanalButtonBackG = p[kGearHi];
    m->MoneyText = kit::Label("MoneyText", nullptr, layout::At(layout::kTopLeft, 0, 0, 100, 40), "");
    // The last argument creates the panel hidden, so a test that later finds it active knows the
    // menu showed it.
    m->loadingPanal = kit::Group("loadingPanal", nullptr, layout::Stretch(), false);
    m->firstTimetext = kit::Group("firstTimetext", nullptr, layout::Stretch(), false);
    // Starts on, which makes a stored mute a real change of state that fires the listener, while
    // leaving the sound on fires nothing.
    m->toggleAudioMute = kit::MakeToggle("toggleAudioMute", nullptr, layout::At(layout::kTopLeft, 0, 0, 50, 30), true);
    // Captures nothing and goes through g_menu, so it counts into whichever test is running.
    m->toggleAudioMute->onValueChanged.AddListener("Setting_script.mute", [](bool) { ++g_menu->muteCalls; });
}

class MainMenuTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        BackButton::enableWeaponShop = false;
        g_menu = &menu_;
        // Only registers the builder; nothing is built until Start. That gap lets a test store
        // preferences or set the play-layout request before the menu's start reads them.
        SceneManager::Register("Mini", BuildMiniMenu);
    }
    void TearDown() override {
        // The engine goes down first while g_menu still points at menu_, so a toggle callback
        // during the teardown would still have somewhere to count.
        EngineTest::TearDown();
        g_menu = nullptr;
    }
    void Start() { Switch("Mini"); }
    // 1 shown (own flag), 0 hidden.
    std::array<int, kCols> State() const {
        // Reads each panel's own flag and not whether its parents are shown, which is what the
        // layout table describes.
        std::array<int, kCols> s{};
        for (int i = 0; i < kCols; ++i) s[i] = menu_.panels[i]->activeSelf() ? 1 : 0;
        return s;
    }
    MiniMenu menu_;
};

// One row of the table: the press to make and the flags expected after it. A -1 marks a column the
// press must leave alone, which is a stronger demand than naming the value it happens to have.
struct LayoutCase {
    const char* name;
    void (*press)(MainMenuManager&);
    std::array<int, kCols> expected;  // from the title state; -1 keeps the title state's value
};

class LayoutTable : public MainMenuTest, public ::testing::WithParamInterface<LayoutCase> {};

// Each case starts from a newly built scene, so the rows do not depend on one another or on their
// order.
TEST_P(LayoutTable, FromTitleState) {
    Start();
    // Taken before the press, as the reference for the -1 columns.
    const auto title = State();
    const LayoutCase& c = GetParam();
    ASSERT_NE(menu_.m, nullptr);
    c.press(*menu_.m);
    // Only the back layout waits, for a tenth of a second. The other presses are checked without a
    // single frame stepped, so they have to take effect within the call.
    if (std::string(c.name) == "B") Seconds(0.2f);
    auto got = State();
    for (int i = 0; i < kCols; ++i) {
        // For R the first six columns are -1 and take the title's 1, 0, 0, 0, 0, 0; the last four
        // must become 0, 1, 0, 1, the gear tab and its highlight in place of the weapons.
        int want = c.expected[i] < 0 ? title[i] : c.expected[i];
        EXPECT_EQ(got[i], want) << "layout " << c.name << ", column " << i;
    }
}

// The letter doubles as the generated test name, so it must be unique and hold only characters
// valid in a name. It is also what the test body compares to find the delayed case.
INSTANTIATE_TEST_SUITE_P(
    MainMenu, LayoutTable,
    ::testing::Values(
        LayoutCase{"P", [](MainMenuManager& m) { m.PlayButtonPressed(); }, {-1, 1, 1, 0, 0, 1, 1, 0, 1, 0}},
        LayoutCase{"S", [](MainMenuManager& m) { m.ShopButtonPressed(); }, {0, 0, 1, 1, 0, 0, 1, 0, 1, 0}},
        LayoutCase{"T", [](MainMenuManager& m) { m.SettingButtonPressed(); }, {-1, 0, 1, 0, 1, 0, 1, 0, 1, 0}},
        LayoutCase{"M", [](MainMenuManager& m) { m.mapButtonPressed(); }, {0, 0, 1, 0, 0, 1, 1, 0, 1, 0}},
        LayoutCase{"B", [](MainMenuManager& m) { m.BackButtonPressed(); }, {1, 0, 0, 0, 0, 0, 1, 0, 1, 0}},
        LayoutCase{"G", [](MainMenuManager& m) { m.WeaponsPanalbuttonPressed(); }, {-1, -1, -1, -1, -1, -1, 1, 0, 1, 0}},
        LayoutCase{"R", [](MainMenuManager& m) { m.GearsPanalbuttonPressed(); }, {-1, -1, -1, -1, -1, -1, 0, 1, 0, 1}}),
    [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

TEST_F(MainMenuTest, PlayAndSettingsLeaveTheTitleColumnArmoryAndMapHideIt) {
    Start();
    menu_.m->PlayButtonPressed();
    EXPECT_TRUE(menu_.panels[kMain]->activeSelf());
    menu_.m->SettingButtonPressed();
    EXPECT_TRUE(menu_.panels[kMain]->activeSelf());
    menu_.m->ShopButtonPressed();
    EXPECT_FALSE(menu_.panels[kMain]->activeSelf());
    // The armory press has just hidden the column. Without showing it again by hand, the map check
    // would pass even if the map press did nothing to it.
    menu_.m->mainMenu->SetActive(true);
    menu_.m->mapButtonPressed();
    EXPECT_FALSE(menu_.panels[kMain]->activeSelf());
}

TEST_F(MainMenuTest, BackLayoutComesAfterATenthOfASecond) {
    Start();
    menu_.m->ShopButtonPressed();
    menu_.m->BackButtonPressed();
    Frames(3);  // 0.05 s: still the armory
    EXPECT_TRUE(menu_.panels[kShop]->activeSelf());
    EXPECT_FALSE(menu_.panels[kMain]->activeSelf());
    Frames(6);  // 0.15 s: the title layout
    EXPECT_FALSE(menu_.panels[kShop]->activeSelf());
    EXPECT_TRUE(menu_.panels[kMain]->activeSelf());
    EXPECT_FALSE(menu_.panels[kSubmain]->activeSelf());
}

TEST_F(MainMenuTest, ArmoryPressDuringTheBackWaitIsOverridden) {
    Start();
    menu_.m->SettingButtonPressed();
    menu_.m->BackButtonPressed();
    // Two frames are about 0.03 s, well inside the back wait. The armory press then applies at
    // once but does not cancel the wait, so by 0.18 s the title layout has replaced it.
    Frames(2);
    menu_.m->ShopButtonPressed();
    EXPECT_TRUE(menu_.panels[kShop]->activeSelf());
    Seconds(0.15f);
    EXPECT_FALSE(menu_.panels[kShop]->activeSelf());
    EXPECT_TRUE(menu_.panels[kMain]->activeSelf());
}

// In frames, the first press at 0 ends its wait near 6 and the second, at 3, ends near 9. The
// armory is opened at 7, between the two, and is gone by 11, which only a separate second wait can
// explain.
TEST_F(MainMenuTest, EachBackPressRunsItsOwnWait) {
    Start();
    menu_.m->ShopButtonPressed();
    menu_.m->BackButtonPressed();
    Frames(3);
    menu_.m->BackButtonPressed();  // a second press while the first wait runs
    Frames(4);                     // the first wait has ended
    EXPECT_TRUE(menu_.panels[kMain]->activeSelf());
    menu_.m->ShopButtonPressed();
    Frames(4);  // the second wait ends and applies the title layout again
    EXPECT_FALSE(menu_.panels[kShop]->activeSelf());
    EXPECT_TRUE(menu_.panels[kMain]->activeSelf());
}

TEST_F(MainMenuTest, BackWaitStandsStillWhileTimeIsFrozen) {
    Start();
    menu_.m->ShopButtonPressed();
    // The back wait counts scaled time. At scale 0 a whole second of stepping leaves the armory
    // up, and the wait runs out only after the scale is 1 again.
    Time::setTimeScale(0.0f);
    menu_.m->BackButtonPressed();
    Seconds(1.0f);
    EXPECT_TRUE(menu_.panels[kShop]->activeSelf());
    Time::setTimeScale(1.0f);
    Seconds(0.2f);
    EXPECT_FALSE(menu_.panels[kShop]->activeSelf());
}

// With nothing stored, the menu's start hands out the starting supplies and writes the default
// settings, both to the live variables and to the store.
TEST_F(MainMenuTest, FreshInstallGetsTheFirstRunSetUp) {
    Start();
    EXPECT_TRUE(menu_.m->firstTimetext->activeSelf());
    EXPECT_TRUE(Logged("First Time Opening"));
    EXPECT_FALSE(Logged("NOT First Time Opening"));
    EXPECT_EQ(Variables::playerMoney, 10000);
    EXPECT_EQ(Variables::totalHealthPacks, 3);
    EXPECT_EQ(Variables::totalGernades, 3);
    EXPECT_FLOAT_EQ(Variables::SensitivityValue, 3.0f);
    EXPECT_FLOAT_EQ(Variables::SmoothnessValue, 0.3f);
    // The fallback of 1 differs from the expected 0, so the check fails if the key was never
    // written.
    EXPECT_EQ(PlayerPrefs::GetInt("FIRSTTIMEOPENING", 1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedQuality"), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("FrameRates"), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("savedVariable"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("playerMoney"), 10000);
    EXPECT_EQ(menu_.m->MoneyText->text, "10000");
}

TEST_F(MainMenuTest, LaterRunResetsNothingEvenWithNoMoneyLeft) {
    Start();
    // Empty supplies must not be mistaken for a new install; the stored flag decides, not the
    // amounts.
    Variables::playerMoney = 0;
    Variables::totalHealthPacks = 0;
    Frames(1);  // the menu saves every frame
    Switch("Mini");
    EXPECT_TRUE(Logged("NOT First Time Opening"));
    EXPECT_FALSE(menu_.m->firstTimetext->activeSelf());
    EXPECT_EQ(Variables::playerMoney, 0);
    EXPECT_EQ(Variables::totalHealthPacks, 0);
    EXPECT_EQ(menu_.m->MoneyText->text, "0");
}

TEST_F(MainMenuTest, FirstTimeFlagOfFiveIsNotAFirstRun) {
    PlayerPrefs::SetInt("FIRSTTIMEOPENING", 5);
    Start();
    EXPECT_TRUE(Logged("NOT First Time Opening"));
    // The log is matched by whole message: the line with NOT contains this text, yet must not
    // count as it.
    EXPECT_FALSE(Logged("First Time Opening"));
    EXPECT_EQ(PlayerPrefs::GetInt("FIRSTTIMEOPENING", 1), 5);
    // No starting money is granted, and the odd flag value is left as it was. Together with the
    // stored 0 of the previous test, this shows that a stored value need not be 0 to count as a
    // later run.
    EXPECT_EQ(Variables::playerMoney, 0);
    EXPECT_FALSE(menu_.m->firstTimetext->activeSelf());
}

TEST_F(MainMenuTest, NegativeMoneyShowsWithAMinusSign) {
    Start();
    Variables::playerMoney = -2500;
    // One frame is enough because this label is refreshed while the menu runs, unlike the level
    // map's, which is written once.
    Frames(1);
    EXPECT_EQ(menu_.m->MoneyText->text, "-2500");
}

// When stored is false the key is left absent and value is ignored.
struct MuteCase {
    const char* name;
    bool stored;
    int value;
    bool toggleOn;
    int muteCalls;
};

class MuteStateTable : public MainMenuTest, public ::testing::WithParamInterface<MuteCase> {};

TEST_P(MuteStateTable, SetsTheSoundToggle) {
    const MuteCase& c = GetParam();
    // Has to be stored before Start, since the menu sets the toggle from it as the scene starts.
    if (c.stored) PlayerPrefs::SetInt("MuteState", c.value);
    Start();
    EXPECT_EQ(menu_.m->toggleAudioMute->isOn(), c.toggleOn);
    // Through the ordinary setter: the bound mute runs only when the state changed.
    EXPECT_EQ(menu_.muteCalls, c.muteCalls);
}

// Only a stored 1 switches the sound off, and that change from on to off calls the mute once. For
// 0, 2 or no key the toggle stays on and the listener stays silent.
INSTANTIATE_TEST_SUITE_P(MainMenu, MuteStateTable,
                         ::testing::Values(MuteCase{"one", true, 1, false, 1}, MuteCase{"zero", true, 0, true, 0},
                                           MuteCase{"two", true, 2, true, 0}, MuteCase{"absent", false, 0, true, 0}),
                         [](const ::testing::TestParamInfo<MuteCase>& i) { return std::string(i.param.name); });

TEST_F(MainMenuTest, PlayLayoutRequestIsConsumedOnce) {
    BackButton::enableWeaponShop = true;
    Start();
    // Cleared while the menu starts, so the request cannot open the play layout a second time on
    // the next entry.
    EXPECT_FALSE(BackButton::enableWeaponShop);
    EXPECT_TRUE(menu_.panels[kWeaponMain]->activeSelf());
    EXPECT_TRUE(menu_.panels[kMap]->activeSelf());
    EXPECT_TRUE(menu_.panels[kSubmain]->activeSelf());
    // The next entry shows the scene as authored.
    Switch("Mini");
    EXPECT_FALSE(menu_.panels[kWeaponMain]->activeSelf());
    EXPECT_FALSE(menu_.panels[kSubmain]->activeSelf());
    EXPECT_TRUE(menu_.panels[kMain]->activeSelf());
}

TEST_F(MainMenuTest, StoredQualityIsAppliedOnTheNextFrame) {
    Start();
    EXPECT_EQ(Device::qualityLevel(), 2);
    // Written straight to the store with no call to the menu, which shows that the menu reads the
    // quality again on each frame and hands it to the device.
    PlayerPrefs::SetInt("SelectedQuality", 1);
    Frames(1);
    EXPECT_EQ(Device::qualityLevel(), 1);
}

TEST_F(MainMenuTest, LevelMenuShowsTheLoadingPanelAndLoadsInTheBackground) {
    SceneManager::Register("LevelMenu", [] { CreateObject("LevelMapRoot"); });
    Start();
    menu_.m->LevelMenu();
    EXPECT_TRUE(menu_.m->loadingPanal->activeSelf());
    // The load runs in the background, so right after the press the old scene is still active with
    // its loading panel on top; a second of frames lets the change finish.
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Mini");
    Seconds(1.0f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "LevelMenu");
}

TEST_F(MainMenuTest, TestSceneButtonsLoadTheSaveTestScenes) {
    SceneManager::Register("Level1", [] { CreateObject("One"); });
    SceneManager::Register("Level2", [] { CreateObject("Two"); });
    Start();
    menu_.m->loadTestScene();
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Level1");
    // Loading Level1 left the Mini scene, so it is built again and menu_.m points at the new
    // manager before the second button is tried.
    Switch("Mini");
    menu_.m->loadTestScene1();
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Level2");
}

TEST_F(MainMenuTest, QuitAsksThePlatform) {
    Start();
    EXPECT_FALSE(Device::quitRequested());
    // Quitting only raises a request that can be read back, so the test process carries on.
    menu_.m->Quit();
    EXPECT_TRUE(Device::quitRequested());
}

}  // namespace
}  // namespace hm::menutest
