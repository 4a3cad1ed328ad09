// The level map's sequences, the way back to the main menu and the unlock cheat.
#include <string>

#include "menu_fixture.h"
#include "menus/BackButton.h"
#include "menus/Cheat_UnlockLevels.h"
#include "menus/LevelMenu.h"
#include "platform/levels.h"
#include "scenes/SceneKit.h"
#include "state/Variables.h"

namespace hm::menutest {
namespace {

namespace kit = hm::scenekit;

// Plays the level map's timed panel changes on a small scene and checks what is visible after each
// step. BuildMap leaves its two components in file-level pointers, because the builder handed to
// Load takes no arguments and returns nothing; a map must be loaded before a test uses them. The
// tests call the press methods directly, step engine time, then compare five objects through
// ExpectScreen. LevelMenuTest begins once the start sequence is over, while the fresh fixture
// loads the map itself to watch that sequence.
LevelMenu* g_lm = nullptr;
Cheat_UnlockLevels* g_unlock = nullptr;

void BuildMap() {
    GameObject* root = CreateObject("LevelMenuManager");
    g_lm = root->AddComponent<LevelMenu>();
    g_unlock = root->AddComponent<Cheat_UnlockLevels>();
    g_lm->MoneyText = kit::Label("MoneyText", nullptr, layout::At(layout::kTopLeft, 0, 0, 10, 10), "");
    // As the shipped scene: both world panels shown at first.
    g_lm->World1Panal = kit::Group("World1Panal", nullptr);
    g_lm->World2Panal = kit::Group("World2Panal", nullptr);
    g_lm->MapPanal = kit::Group("MapPanal", nullptr);
    g_lm->backButton1 = kit::Group("backButton1", nullptr);
    // Created like the shown groups, yet the fresh test finds it inactive right after loading, so
    // it is the menu's own start that hides it.
    g_lm->backButton2 = kit::Group("backButton2", nullptr);
}

class LevelMenuTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The flag is static and outlives a scene, so it is cleared here; the back test needs to
        // see it go from false to true.
        BackButton::enableWeaponShop = false;
        SceneManager::Register("MainMenu", [] { CreateObject("MainMenuRoot"); });
        // Must come before Load, because the label takes the money once at start and does not
        // follow later changes.
        Variables::playerMoney = 4321;
        Load("Map", BuildMap);
        Seconds(0.6f);  // the start sequence has put the world panels away
    }
    // Worlds screen: map, back1, world1, world2, back2.
    void ExpectScreen(bool map, bool w1, bool w2, bool b1, bool b2) {
        // Arguments run map, world one, world two, then the two back buttons: (true, false, false,
        // true, false) is the worlds screen, (false, true, false, false, true) is world one.
        EXPECT_EQ(g_lm->MapPanal->activeSelf(), map);
        EXPECT_EQ(g_lm->World1Panal->activeSelf(), w1);
        EXPECT_EQ(g_lm->World2Panal->activeSelf(), w2);
        EXPECT_EQ(g_lm->backButton1->activeSelf(), b1);
        EXPECT_EQ(g_lm->backButton2->activeSelf(), b2);
    }
};

TEST_F(LevelMenuTest, StartShowsMoneyOnceAndReachesTheWorldsScreen) {
    ExpectScreen(true, false, false, true, false);
    EXPECT_EQ(g_lm->MoneyText->text, "4321");
    Variables::playerMoney = 1;
    Frames(3);
    EXPECT_EQ(g_lm->MoneyText->text, "4321");
}

class LevelMenuFreshTest : public EngineTest {};

TEST_F(LevelMenuFreshTest, WorldPanelsClosedHalfASecondAfterStart) {
    Load("Map", BuildMap);
    EXPECT_TRUE(g_lm->World1Panal->activeSelf());
    EXPECT_TRUE(g_lm->World2Panal->activeSelf());
    EXPECT_FALSE(g_lm->backButton2->activeSelf());
    Seconds(0.3f);
    EXPECT_TRUE(g_lm->World1Panal->activeSelf());
    Seconds(0.3f);
    EXPECT_FALSE(g_lm->World1Panal->activeSelf());
    EXPECT_FALSE(g_lm->World2Panal->activeSelf());
}

TEST_F(LevelMenuTest, WorldOneShowsATenthOfASecondAfterItsPress) {
    g_lm->World1buttonPressed();
    // At 1/60 s a frame this is 0.05 s, still inside the 0.1 s wait; six more frames make 0.15 s,
    // past it.
    Frames(3);
    ExpectScreen(true, false, false, true, false);
    Frames(6);
    ExpectScreen(false, true, false, false, true);
}

TEST_F(LevelMenuTest, WorldTwoWaitsOneAndAHalfSeconds) {
    g_lm->World2buttonPressed();
    Seconds(1.0f);
    ExpectScreen(true, false, false, true, false);
    Seconds(0.6f);
    ExpectScreen(false, false, true, false, true);
}

TEST_F(LevelMenuTest, WorldOnePressedDuringTheWorldTwoWaitIsReplacedByWorldTwo) {
    g_lm->World2buttonPressed();
    Seconds(0.5f);
    // Neither press cancels the other. World one appears 0.1 s after its press, at about 0.6 s;
    // world two's wait ends at 1.5 s and takes the screen, which the last check sees at 1.7 s.
    g_lm->World1buttonPressed();
    Seconds(0.2f);
    ExpectScreen(false, true, false, false, true);
    Seconds(1.0f);
    ExpectScreen(false, false, true, false, true);
}

TEST_F(LevelMenuTest, BackFromAWorldReturnsToTheWorldsScreen) {
    g_lm->World1buttonPressed();
    Seconds(0.2f);
    g_lm->BackButtonPressed2();
    Frames(3);
    ExpectScreen(false, true, false, false, true);
    Seconds(0.15f);
    ExpectScreen(true, false, false, true, false);
}

TEST_F(LevelMenuTest, BackFromTheWorldsScreenRequestsThePlayLayoutAndLoadsTheMainMenu) {
    g_lm->BackButtonPressed1();
    Frames(3);
    // The request is made together with the load after the wait, not at the press, so both are
    // still unchanged at 0.05 s.
    EXPECT_FALSE(BackButton::enableWeaponShop);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Map");
    Seconds(0.15f);
    EXPECT_TRUE(BackButton::enableWeaponShop);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
}

TEST_F(LevelMenuTest, UnlockAllLevelsUnlocksEveryLevelAndLogsTheCount) {
    const LevelConfiguration& cfg = LevelService::ActiveConfiguration();
    // Guards the back() call below, which is undefined on an empty list.
    ASSERT_GT(cfg.LevelCount(), 0);
    const std::string last = cfg.Levels().back().name;
    // If the last level were already open, the unlock check at the end would prove nothing about
    // it.
    ASSERT_TRUE(LevelService::IsLocked(last));
    LevelService::SetLocked("Mission 1", false);  // already unlocked stays unlocked
    g_unlock->UnlockAllLevels();
    // The logged number is the total of levels, so the one unlocked by hand above is counted too.
    EXPECT_TRUE(Logged("Level Count " + std::to_string(cfg.LevelCount())));
    for (const LevelRecord& r : cfg.Levels()) EXPECT_FALSE(LevelService::IsLocked(r.name)) << r.name;
}

}  // namespace
}  // namespace hm::menutest
