// The mission controller: set-up from the mission table, the per-frame labels, the outcome checks and
// sequences, and the menu buttons.
#include <string>

#include "localisation/Localisation.h"
#include "mission/LevelManager.h"
#include "mission_fixture.h"
#include "platform/levels.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"

namespace hm::missiontest {
namespace {

// The builder refills m each time it runs, on a scene reload too, so after a restart m.lm is the
// new controller. Pointers copied out of m before a reload must not be used after it.
class LevelManagerTest : public MissionEngine {
protected:
    void EnterMission(const std::string& name, float multiplier = 2.0f) {
        Enter(name, [this, multiplier] { BuildMiniMission(&m, multiplier); });
    }
    // Counts spawners by their own active flag, so a test can show that no other spawner was
    // switched on with the expected one.
    int ActiveSpawners() const {
        int n = 0;
        for (GameObject* g : m.spawners)
            if (g->activeSelf()) ++n;
        return n;
    }
    MiniMission m;
};

TEST_F(LevelManagerTest, MissionSevenInBothFormsSetsTwelveEnemiesAnd440Seconds) {
    // The name with and without a space must reach the same table row, while the current level
    // name keeps the form it was entered with.
    for (const std::string name : {"Mission 7", "Mission7"}) {
        EnterMission(name);
        EXPECT_EQ(LevelService::CurrentLevelName(), name);
        EXPECT_EQ(m.lm->randomEnimes, 12) << name;
        // Started, then ran a frame of game time.
        EXPECT_NEAR(m.lm->time, 440.0f - kStep, 1e-3f) << name;
        // The spawner index is the mission number less one: mission 7 uses index 6.
        EXPECT_TRUE(m.spawners[6]->activeSelf()) << name;
        EXPECT_EQ(ActiveSpawners(), 1) << name;
        EXPECT_EQ(m.lm->EnimiesText->text, "0 / 12");
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
}

TEST_F(LevelManagerTest, ANameOutsideTheTableTakesTheDefaultRowAndNoSpawner) {
    // The leading zero is enough to miss the table, so names are not matched by number alone. The
    // default row draws its target from 4 to 9, both ends included, so only the range can be
    // checked.
    EnterMission("Mission 01");
    EXPECT_GE(m.lm->randomEnimes, 4);
    EXPECT_LE(m.lm->randomEnimes, 9);
    EXPECT_NEAR(m.lm->time, 300.0f - kStep, 1e-3f);
    EXPECT_EQ(ActiveSpawners(), 0);
}

TEST_F(LevelManagerTest, SetUpResetsTheCountersButKeepsTheLastReward) {
    // These are leftovers of an earlier mission. They are static and outlive its scene, as does
    // the frozen time scale, so set-up has to clear them.
    LevelManager::EnimesToKill = 9;
    LevelManager::HeadShots = 4;
    LevelManager::paused = true;
    LevelManager::moneyGainedText = 55;
    Time::setTimeScale(0.0f);
    EnterMission("Mission 3");
    EXPECT_EQ(LevelManager::EnimesToKill, 0);
    EXPECT_EQ(LevelManager::HeadShots, 0);
    EXPECT_FALSE(LevelManager::paused);
    EXPECT_EQ(LevelManager::moneyGainedText, 55);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // The static handle must point at the new mission's menu, since the one from a former scene is
    // gone.
    EXPECT_EQ(LevelManager::LoseMenu1.get(), m.lm->LoseMenu);
    EXPECT_EQ(m.lm->EnemyKilled_PopUpText->text, Localisation::GetString("Kill") + std::string(" + 55"));
}

TEST_F(LevelManagerTest, MissionTitleKeepsTheSpacingOfTheName) {
    const std::string word = Localisation::GetString("Mission");
    EnterMission("Mission 12");
    // The localised word and one space are put before what follows "Mission" in the name. " 12"
    // keeps its own space and gives two, while "12" gives one.
    EXPECT_EQ(m.lm->LevelNameWonMenuText->text, word + "  12");
    EXPECT_EQ(m.lm->LevelNameLoseMenuText->text, word + "  12");
    EnterMission("Mission12");
    EXPECT_EQ(m.lm->LevelNameWonMenuText->text, word + " 12");
}

TEST_F(LevelManagerTest, LabelsFollowTheCountersAndTheStoreIsWrittenEveryFrame) {
    EnterMission("Mission 7");
    // Set after entering, because set-up zeroes the counters.
    LevelManager::EnimesToKill = 3;
    LevelManager::HeadShots = 2;
    Variables::playerMoneyGained = 140;
    Frames(1);
    EXPECT_EQ(m.lm->EnimiesText->text, "3 / 12");
    EXPECT_EQ(m.lm->EnimiesKilledWonMenuText->text, "3");
    EXPECT_EQ(m.lm->HeadShotLoseMenuText->text, "2");
    EXPECT_EQ(m.lm->MoneyGainedTextWonMenu->text, "140");
    // The test never saves by itself, so these values can only come from the frame.
    EXPECT_EQ(PlayerPrefs::GetInt("playerMoneyGained"), 140);
    EXPECT_EQ(PlayerPrefs::GetInt("savedVariable"), 1);
}

TEST_F(LevelManagerTest, PausedCountdownStandsStillWhileLabelsAndSavesGoOn) {
    EnterMission("Mission 7");
    // Pausing works through the time scale: at 0 a frame takes nothing off the countdown, though
    // the per-frame code still runs.
    m.lm->PauseButtonClicked();
    const float frozen = m.lm->time;
    Variables::playerMoneyGained = 77;
    Frames(30);
    EXPECT_FLOAT_EQ(m.lm->time, frozen);
    EXPECT_EQ(m.lm->MoneyGainedTextLoseMenu->text, "77");
    EXPECT_EQ(PlayerPrefs::GetInt("playerMoneyGained"), 77);
    // The pause button leaves this flag alone. It belongs to the outcome sequences, so it cannot
    // be used to ask whether the pause menu is open.
    EXPECT_FALSE(LevelManager::paused);
}

TEST_F(LevelManagerTest, WinWithMoreThan160SecondsLeftGivesThreeStarsThenTheWonMenuAndFreezes) {
    EnterMission("Mission 7");
    LevelManager::EnimesToKill = 12;
    // Stars, completion and the unlock of the next mission are written in the frame that sees the
    // win, before the menu's wait of one second.
    Frames(1);
    EXPECT_TRUE(LevelService::GetBool("Mission 7", "star_1"));
    EXPECT_TRUE(LevelService::GetBool("Mission 7", "star_2"));
    EXPECT_TRUE(LevelService::GetBool("Mission 7", "star_3"));
    EXPECT_TRUE(LevelService::IsCompleted("Mission 7"));
    EXPECT_FALSE(LevelService::IsLocked("Mission 8"));
    EXPECT_FALSE(m.lm->WonMenu->activeSelf());
    Seconds(0.9f);
    EXPECT_FALSE(m.lm->WonMenu->activeSelf());
    // 0.9 + 0.2 = 1.1 seconds of game time, just past the wait.
    Seconds(0.2f);
    EXPECT_TRUE(m.lm->WonMenu->activeSelf());
    EXPECT_FALSE(m.lm->FadeInImage->activeSelf());
    EXPECT_FALSE(m.lm->LoseMenu->activeSelf());
    EXPECT_TRUE(LevelManager::paused);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    const float frozen = m.lm->time;
    Frames(20);
    EXPECT_FLOAT_EQ(m.lm->time, frozen);
}

TEST_F(LevelManagerTest, StarsFollowTheTimeLeft) {
    struct Case {
        float left;
        bool s2, s3;
    };
    // Each case takes a new mission, 21 to 24, because stars stay in the store and would leak into
    // the next case.
    int mission = 20;
    // Both limits are inclusive: 160.0 earns the third star and 159.9 does not; 80.0 earns the
    // second and 79.9 does not.
    for (const Case& c : {Case{160.0f, true, true}, Case{159.9f, true, false}, Case{80.0f, true, false},
                          Case{79.9f, false, false}}) {
        const std::string name = "Mission " + std::to_string(++mission);
        EnterMission(name);
        // Without the pause the frame would take a step off first, and 160.0 would fall below its
        // limit.
        m.lm->PauseButtonClicked();  // hold the countdown where the test puts it
        m.lm->time = c.left;
        // The target is read from the controller, so the case holds whatever number was set or
        // drawn for this mission.
        LevelManager::EnimesToKill = m.lm->randomEnimes;
        Frames(1);
        EXPECT_TRUE(LevelService::GetBool(name, "star_1")) << c.left;
        EXPECT_EQ(LevelService::GetBool(name, "star_2"), c.s2) << c.left;
        EXPECT_EQ(LevelService::GetBool(name, "star_3"), c.s3) << c.left;
        EXPECT_TRUE(LevelService::IsCompleted(name));
    }
}

TEST_F(LevelManagerTest, APoorerLaterWinNeverTakesStarsAway) {
    LevelService::SetBool("Mission 7", "star_3", true);
    LevelService::SetBool("Mission 7", "star_2", true);
    EnterMission("Mission 7");
    m.lm->PauseButtonClicked();
    // Ten seconds left earn only the first star, so the other two survive only if a win leaves
    // unearned stars unwritten instead of storing false.
    m.lm->time = 10.0f;
    LevelManager::EnimesToKill = 12;
    Frames(1);
    EXPECT_TRUE(LevelService::GetBool("Mission 7", "star_3"));
    EXPECT_TRUE(LevelService::GetBool("Mission 7", "star_2"));
}

TEST_F(LevelManagerTest, EndChecksHaveNoLatchAndRepeatEveryFrame) {
    EnterMission("Mission 7");
    LevelManager::EnimesToKill = 13;  // above the target wins too
    Frames(1);
    // Clear what the first frame wrote; the next frames write it again.
    PlayerPrefs::DeleteAll();
    // No new kill happens here: the count is still at or above the target, and that alone fires
    // the check again.
    Frames(1);
    EXPECT_TRUE(LevelService::IsCompleted("Mission 7"));
    EXPECT_TRUE(LevelService::GetBool("Mission 7", "star_3"));
    // Many won sequences are waiting; the first to finish freezes time, the rest stay suspended.
    Seconds(1.2f);
    // Each finishing sequence inverts this flag, so true fits one having finished. A second would
    // have turned it back to false.
    EXPECT_TRUE(LevelManager::paused);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Frozen, the checks still fire each frame.
    PlayerPrefs::DeleteAll();
    Frames(1);
    EXPECT_TRUE(LevelService::IsCompleted("Mission 7"));
}

TEST_F(LevelManagerTest, RunningOutOfTimeShowsTheNoticeAndTheLostMenuWithZeroTime) {
    EnterMission("Mission 1");
    // Half a step less one whole step leaves minus half a step, so a single frame crosses zero.
    m.lm->time = 0.5f * kStep;
    Frames(1);
    EXPECT_LT(m.lm->time, 0.0f);
    // The label is set at the check itself, a second before the menu appears.
    EXPECT_EQ(m.lm->TimeLoseMenuText->text, "0 : 0");
    EXPECT_FALSE(m.lm->LoseMenu->activeSelf());
    Seconds(1.1f);
    EXPECT_TRUE(m.lm->LoseMenu->activeSelf());
    EXPECT_TRUE(m.lm->OutOfTime->activeSelf());
    EXPECT_FALSE(m.lm->WonMenu->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // The countdown went on below zero during the wait, yet the label shows no negative time.
    EXPECT_EQ(m.lm->TimeLoseMenuText->text, "0 : 0");
    EXPECT_FALSE(LevelService::IsCompleted("Mission 1"));
}

TEST_F(LevelManagerTest, TimeExactlyZeroLosesNothingYet) {
    EnterMission("Mission 1");
    // One step less one step is exactly 0. The check asks for less than zero, so the loss comes a
    // frame later, at minus one step.
    m.lm->time = kStep;
    Frames(1);
    EXPECT_FLOAT_EQ(m.lm->time, 0.0f);
    EXPECT_NE(m.lm->TimeLoseMenuText->text, "0 : 0");
    Frames(1);
    EXPECT_EQ(m.lm->TimeLoseMenuText->text, "0 : 0");
}

TEST_F(LevelManagerTest, LostComesBeforeWonInTheSameFrame) {
    EnterMission("Mission 1");
    m.lm->time = 0.5f * kStep;
    // Enough kills for this mission, so both end conditions hold in the same frame and only their
    // order decides.
    LevelManager::EnimesToKill = 5;
    Frames(1);
    // No flags at all: a loss in this frame keeps the win branch from running.
    EXPECT_FALSE(LevelService::IsCompleted("Mission 1"));
    EXPECT_FALSE(LevelService::GetBool("Mission 1", "star_1"));
    Seconds(1.1f);
    EXPECT_TRUE(m.lm->LoseMenu->activeSelf());
    EXPECT_FALSE(m.lm->WonMenu->activeSelf());
}

TEST_F(LevelManagerTest, AWinHalfASecondBeforeTheEndStillShowsTheWonMenuFirst) {
    EnterMission("Mission 1");
    m.lm->time = 0.5f;
    LevelManager::EnimesToKill = 5;
    // 0.5 - 0.7 = -0.2 seconds. The first won sequence began at the start and ends after about 1.0
    // second; the first lost one began at about 0.5 and would end at about 1.5.
    Seconds(0.7f);
    EXPECT_LT(m.lm->time, 0.0f);  // lost sequences have started as well
    EXPECT_EQ(m.lm->TimeLoseMenuText->text, "0 : 0");
    Seconds(0.4f);
    EXPECT_TRUE(m.lm->WonMenu->activeSelf());
    EXPECT_FALSE(m.lm->LoseMenu->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // The won sequence froze time first, so the waits of the lost ones no longer advance, however
    // many frames pass.
    Frames(120);
    EXPECT_FALSE(m.lm->LoseMenu->activeSelf());
    EXPECT_TRUE(LevelService::IsCompleted("Mission 1"));
}

TEST_F(LevelManagerTest, ResumeRunsTimeAtOnceAndHidesThePauseMenuAfterATenth) {
    EnterMission("Mission 7");
    m.lm->PauseButtonClicked();
    EXPECT_TRUE(m.lm->PauseMenu->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    m.lm->ResumeButtonPressed();
    // Time has to run before the menu can go, because the tenth is counted in game time and would
    // never pass at scale 0.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Frames(3);
    // Three frames are still within the tenth.
    EXPECT_TRUE(m.lm->PauseMenu->activeSelf());
    Seconds(0.1f);
    EXPECT_FALSE(m.lm->PauseMenu->activeSelf());
    EXPECT_FALSE(LevelManager::paused);
}

TEST_F(LevelManagerTest, SettingsOpenAndCloseLettingATenthOfGameTimeRun) {
    EnterMission("Mission 7");
    m.lm->PauseButtonClicked();
    const float before = m.lm->time;
    m.lm->SettingButtonPressed();
    // Opening the settings lifts the freeze for its own wait, then sets it again once the panels
    // are swapped.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Seconds(0.15f);
    EXPECT_TRUE(m.lm->SettingPanal->activeSelf());
    EXPECT_FALSE(m.lm->PauseMenu->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Of the 0.15 seconds asked for, the countdown loses only about 0.1, because time freezes
    // again as the wait ends. Two steps of tolerance cover the frame on which it ends.
    EXPECT_NEAR(before - m.lm->time, 0.1f, 2 * kStep);

    m.lm->SettingBackButtonPressed();
    Seconds(0.15f);
    EXPECT_FALSE(m.lm->SettingPanal->activeSelf());
    EXPECT_TRUE(m.lm->PauseMenu->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(LevelManagerTest, InventoryOpensFrozenAndCancelRunsTimeAtOnce) {
    EnterMission("Mission 7");
    // Unlike the settings, this panel opens within the call, with no wait before it.
    m.lm->InventoryButtonPressed();
    EXPECT_TRUE(m.lm->InventoryPanal->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    m.lm->CanalButtonPressed();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // Closing does wait a tenth of game time, so the panel is checked only after 0.12 seconds.
    Seconds(0.12f);
    EXPECT_FALSE(m.lm->InventoryPanal->activeSelf());
    EXPECT_FALSE(LevelManager::paused);
}

TEST_F(LevelManagerTest, ContinueLoadsTheNextMissionAndClearsTheMoneyGained) {
    EnterMission("Mission 7");
    // The next mission must be registered before the button is pressed, or there would be no scene
    // to switch to.
    SceneManager::Register("Mission 8", [] { CreateObject("Next"); });
    Variables::playerMoney = 500;
    Variables::playerMoneyGained = 120;
    LevelManager::EnimesToKill = 12;
    Seconds(1.2f);
    ASSERT_EQ(Time::timeScale(), 0.0f);
    m.lm->ContinueButtonPressed();
    EXPECT_EQ(Variables::playerMoneyGained, 0);
    // The default of -1 tells a stored 0 from a missing key, so this proves that the reset was
    // saved.
    EXPECT_EQ(PlayerPrefs::GetInt("playerMoneyGained", -1), 0);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // The mission being left keeps its own name until the switch: no flags for the next mission.
    for (int i = 0; i < 30 && SceneManager::ActiveSceneName() != "Mission 8"; ++i) {
        EXPECT_EQ(LevelService::CurrentLevelName(), "Mission 7");
        Frames(1);
    }
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Mission 8");
    EXPECT_EQ(LevelService::CurrentLevelName(), "Mission 8");
    EXPECT_FALSE(LevelService::IsCompleted("Mission 8"));
    EXPECT_FALSE(LevelService::GetBool("Mission 8", "star_1"));
    // Only the mission's gain is cleared; the balance itself stays.
    EXPECT_EQ(Variables::playerMoney, 500);
}

TEST_F(LevelManagerTest, RestartReloadsTheSameSceneUnderItsOwnName) {
    EnterMission("Mission7");
    Variables::playerMoneyGained = 60;
    LevelManager::EnimesToKill = 4;
    m.lm->PauseButtonClicked();
    m.lm->RestartButtonPressed();
    EXPECT_EQ(LogCount(LogLevel::Info, "restart"), 1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Variables::playerMoneyGained, 0);
    // Two frames let the reload finish and the new controller start.
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Mission7");
    // The static counter is back to 0 because the set-up ran again, and the 12 below shows that
    // the name without a space still finds its row.
    EXPECT_EQ(LevelManager::EnimesToKill, 0);
    EXPECT_EQ(m.lm->randomEnimes, 12);
    EXPECT_FALSE(m.lm->PauseMenu->activeSelf());
}

TEST_F(LevelManagerTest, RetryAndForceRestartReloadToo) {
    EnterMission("Mission 2");
    m.lm->RetryButtonPressed();
    Frames(2);
    EXPECT_EQ(LogCount(LogLevel::Info, "restart"), 1);
    // Static, so it can be called without a controller at hand, and it logs its own message.
    LevelManager::ForceRestart();
    Frames(2);
    EXPECT_EQ(LogCount(LogLevel::Info, "force restart"), 1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Mission 2");
}

TEST_F(LevelManagerTest, LevelMenuAndMainMenuLeaveThroughTheService) {
    SceneManager::Register("LevelMenu", [] { CreateObject("Map"); });
    SceneManager::Register("MainMenu", [] { CreateObject("Menu"); });
    EnterMission("Mission 7");
    m.lm->PauseButtonClicked();
    Variables::playerMoneyGained = 33;
    m.lm->menuButtonPressed();
    EXPECT_EQ(Variables::playerMoneyGained, 0);
    // This way out has no wait in game time, so the load completes even though time stays frozen.
    EXPECT_EQ(Time::timeScale(), 0.0f);  // left as it was
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "LevelMenu");
    EXPECT_EQ(LevelService::CurrentLevelName(), "LevelMenu");

    EnterMission("Mission 9");
    Variables::playerMoneyGained = 44;
    m.lm->PauseButtonClicked();
    m.lm->MainMenuButtonPressed();
    EXPECT_EQ(Variables::playerMoneyGained, 0);
    EXPECT_EQ(PlayerPrefs::GetInt("playerMoneyGained", -1), 0);
    // The way to the main menu waits a tenth of game time, so it must undo the pause first or the
    // scene would never change.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Mission 9");  // waits a tenth first
    Seconds(0.2f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
}

TEST_F(LevelManagerTest, MainMenuFromTheWonMenuIsNotStoppedByWaitingOutcomeSequences) {
    SceneManager::Register("MainMenu", [] { CreateObject("Menu"); });
    EnterMission("Mission 7");
    LevelManager::EnimesToKill = 12;
    Seconds(1.2f);  // the won menu is up; dozens of won sequences are still waiting
    ASSERT_EQ(Time::timeScale(), 0.0f);
    m.lm->MainMenuButtonPressed();
    // The waiting sequences get game time again too. If one froze it within the tenth, the switch
    // to the main menu would hang.
    Seconds(0.3f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
}

TEST_F(LevelManagerTest, ResumingOverTheWonMenuLetsWaitingSequencesFreezeTimeAgain) {
    EnterMission("Mission 7");
    LevelManager::EnimesToKill = 12;
    Seconds(1.2f);
    // Pause and resume leave the scale at 1 but do not touch the flag, which the first won
    // sequence has already set to true.
    m.lm->PauseButtonClicked();
    m.lm->ResumeButtonPressed();
    Seconds(0.3f);
    // The next waiting sequence inverts the flag back, the one after it freezes time again.
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // True, then false, then true again: the freeze goes with the turns to true, so time stops at
    // the second sequence to wake.
    EXPECT_TRUE(LevelManager::paused);
    EXPECT_TRUE(m.lm->WonMenu->activeSelf());
}

}  // namespace
}  // namespace hm::missiontest
