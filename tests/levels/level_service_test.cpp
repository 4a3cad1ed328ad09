/*
 * Checks the level list and the player's progress through LevelService: the fixed order of menus
 * and missions, locks, stars and completion, and the loading of levels. The configuration tests
 * read the list without an engine, while the others run on the LevelEngine fixture with its store
 * and scenes. Progress calls write keys to PlayerPrefs, and the tests look at those keys directly
 * as well as through the service. Loading finishes over later frames, so a test runs frames before
 * it expects the new scene and the new current level name.
 */
#include <string>

#include "level_fixture.h"
#include "platform/levels.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace hm::leveltest {
namespace {

TEST(LevelConfiguration, MenuLevelsThenOneHundredMissionsInTwoWorlds) {
    const LevelConfiguration& config = LevelService::ActiveConfiguration();
    // This stops the test if the count is wrong, because the loop below indexes up to 101.
    ASSERT_EQ(config.LevelCount(), 102);
    EXPECT_EQ(config.Levels()[0].name, "MainMenu");
    EXPECT_EQ(config.Levels()[1].name, "LevelMenu");
    for (int n = 1; n <= 100; ++n) {
        // Two menu levels come before the missions, so mission n sits at index n + 1: Mission 1 at
        // 2 and Mission 100 at 101.
        const LevelRecord& r = config.Levels()[static_cast<std::size_t>(n + 1)];
        EXPECT_EQ(r.name, "Mission " + std::to_string(n));
        EXPECT_EQ(r.missionNumber, n);
        EXPECT_EQ(r.world, n <= 50 ? 1 : 2) << r.name;
        EXPECT_EQ(r.lockedByDefault, n != 1) << r.name;
    }
    EXPECT_EQ(config.Levels()[0].world, 0);
    EXPECT_FALSE(config.Levels()[0].lockedByDefault);
    EXPECT_FALSE(config.Levels()[1].lockedByDefault);
}

TEST(LevelConfiguration, FindIsExactAndNextFollowsTheOrder) {
    const LevelConfiguration& config = LevelService::ActiveConfiguration();
    EXPECT_NE(config.Find("Mission 7"), nullptr);
    // Spaces and letter case count here, unlike in the progress calls, which take "Mission7" for
    // "Mission 7".
    EXPECT_EQ(config.Find("Mission7"), nullptr);
    EXPECT_EQ(config.Find("mission 7"), nullptr);
    EXPECT_EQ(config.Find("Mission 101"), nullptr);
    struct Case {
        const char* from;
        const char* next;
    };
    // The order runs straight across the border of the worlds, from 50 to 51, and after the last
    // mission leads back to the level map, not to the main menu.
    for (const Case& c : {Case{"MainMenu", "LevelMenu"}, Case{"LevelMenu", "Mission 1"}, Case{"Mission 7", "Mission 8"},
                          Case{"Mission 50", "Mission 51"}, Case{"Mission 100", "LevelMenu"}}) {
        const LevelRecord* next = config.Next(c.from);
        ASSERT_NE(next, nullptr) << c.from;
        EXPECT_EQ(next->name, c.next) << c.from;
    }
    EXPECT_EQ(config.Next("Nowhere"), nullptr);
}

TEST_F(LevelEngine, FreshProfileOpensMenusAndTheFirstMissionOnly) {
    EXPECT_FALSE(LevelService::IsLocked("MainMenu"));
    EXPECT_FALSE(LevelService::IsLocked("LevelMenu"));
    EXPECT_FALSE(LevelService::IsLocked("Mission 1"));
    EXPECT_TRUE(LevelService::IsLocked("Mission 2"));
    EXPECT_TRUE(LevelService::IsLocked("Mission 100"));
    EXPECT_FALSE(LevelService::IsCompleted("Mission 1"));
    EXPECT_FALSE(LevelService::GetBool("Mission 1", "star_1"));
}

TEST_F(LevelEngine, CompletingAMissionUnlocksTheNextOnly) {
    // Only the direct successor opens: completing 1 unlocks 2, while 3 waits for 2 to be
    // completed.
    LevelService::SetCompleted("Mission 1", true);
    EXPECT_TRUE(LevelService::IsCompleted("Mission 1"));
    EXPECT_FALSE(LevelService::IsLocked("Mission 2"));
    EXPECT_TRUE(LevelService::IsLocked("Mission 3"));

    // The unspaced form is the same level.
    LevelService::SetCompleted("Mission7", true);
    EXPECT_TRUE(LevelService::IsCompleted("Mission 7"));
    EXPECT_FALSE(LevelService::IsLocked("Mission 8"));

    // The last mission has no mission after it; nothing else opens.
    LevelService::SetCompleted("Mission 100", true);
    EXPECT_FALSE(LevelService::IsLocked("LevelMenu"));

    // Clearing completion does not lock anything again.
    LevelService::SetCompleted("Mission 1", false);
    EXPECT_FALSE(LevelService::IsCompleted("Mission 1"));
    EXPECT_FALSE(LevelService::IsLocked("Mission 2"));
}

TEST_F(LevelEngine, ProfileLivesUnderTheServiceKeysAndSurvivesARestart) {
    LevelService::SetBool("Mission 7", "star_1", true);
    // The unspaced name must land under the spaced key, or one mission would have two separate
    // sets of stars.
    LevelService::SetBool("Mission7", "star_2", true);
    LevelService::SetCompleted("Mission 7", true);
    LevelService::SetLocked("Mission 40", false);
    EXPECT_EQ(PlayerPrefs::GetInt("lvl:Mission 7:star_1"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("lvl:Mission 7:star_2"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("lvl:Mission 7:completed"), 1);
    // The default of -1 tells a stored 0 from a missing key. Completing Mission 7 has therefore
    // written an unlocked entry for Mission 8.
    EXPECT_EQ(PlayerPrefs::GetInt("lvl:Mission 8:locked", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("lvl:Mission 40:locked", -1), 0);

    Restart();

    EXPECT_TRUE(LevelService::GetBool("Mission 7", "star_1"));
    EXPECT_TRUE(LevelService::GetBool("Mission 7", "star_2"));
    EXPECT_FALSE(LevelService::GetBool("Mission 7", "star_3"));
    EXPECT_TRUE(LevelService::IsCompleted("Mission 7"));
    EXPECT_FALSE(LevelService::IsLocked("Mission 8"));
    EXPECT_FALSE(LevelService::IsLocked("Mission 40"));
    // Mission 41 was never touched, so it shows that locks without a stored entry still follow the
    // default after a restart.
    EXPECT_TRUE(LevelService::IsLocked("Mission 41"));
}

TEST_F(LevelEngine, AWipeOfTheStoreRemovesTheProfile) {
    LevelService::SetCompleted("Mission 1", true);
    LevelService::SetBool("Mission 1", "star_3", true);
    LevelService::SetLocked("Mission 9", false);
    // The store is wiped behind the service's back, so the answers below hold only if the service
    // keeps no progress of its own. Without entries the default locks apply again.
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(LevelService::IsCompleted("Mission 1"));
    EXPECT_FALSE(LevelService::GetBool("Mission 1", "star_3"));
    EXPECT_TRUE(LevelService::IsLocked("Mission 2"));
    EXPECT_TRUE(LevelService::IsLocked("Mission 9"));
    EXPECT_FALSE(PlayerPrefs::HasKey("lvl:Mission 1:completed"));
}

TEST_F(LevelEngine, LoadLevelSwitchesSceneAndRecordsTheNameOnceItIsUp) {
    RegisterEmpty("Mission 3");
    const std::string before = LevelService::CurrentLevelName();
    LevelService::LoadLevel("Mission 3");
    // The scene being left still runs this frame under its own name.
    EXPECT_EQ(LevelService::CurrentLevelName(), before);
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Mission 3");
    EXPECT_EQ(LevelService::CurrentLevelName(), "Mission 3");
}

TEST_F(LevelEngine, UnknownLevelLogsAnErrorAndChangesNothing) {
    RegisterEmpty("Mission 3");
    LevelService::LoadLevel("Mission 3");
    Frames(2);
    // A scene of this name exists, so the refusal must come from the level list. Loading needs the
    // exact name, although the progress calls accept the unspaced one.
    RegisterEmpty("Mission3");
    LevelService::LoadLevel("Mission3");
    LevelService::LoadLevel("Bonus Level");
    Frames(3);
    EXPECT_TRUE(LoggedErrorContaining("Bonus Level"));
    EXPECT_TRUE(LoggedErrorContaining("Mission3"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Mission 3");
    EXPECT_EQ(LevelService::CurrentLevelName(), "Mission 3");
}

TEST_F(LevelEngine, NextLevelAfterTheLastMissionIsTheLevelMap) {
    RegisterEmpty("Mission 100");
    RegisterEmpty("LevelMenu");
    RegisterEmpty("Mission 8");
    LevelService::LoadLevel("Mission 100");
    Frames(2);
    LevelService::LoadNextLevelAsync();
    // The number of frames an asynchronous load takes is left open: the loop stops as soon as the
    // scene is up and gives up after 30 frames, when the checks below fail.
    for (int i = 0; i < 30 && SceneManager::ActiveSceneName() != "LevelMenu"; ++i) Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "LevelMenu");
    EXPECT_EQ(LevelService::CurrentLevelName(), "LevelMenu");
}

TEST_F(LevelEngine, NextLevelOfTheUnspacedFormIsTheNextMission) {
    RegisterEmpty("Mission 8");
    // This sets the current name without loading a scene, and the name is kept as given until the
    // next level is up.
    LevelService::RecordCurrentLevel("Mission7");
    LevelService::LoadNextLevelAsync();
    EXPECT_EQ(LevelService::CurrentLevelName(), "Mission7");
    for (int i = 0; i < 30 && SceneManager::ActiveSceneName() != "Mission 8"; ++i) Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Mission 8");
    EXPECT_EQ(LevelService::CurrentLevelName(), "Mission 8");
}

}  // namespace
}  // namespace hm::leveltest
