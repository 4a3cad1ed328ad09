/*
 * Exercises the mission grids of a level map with two worlds: which cells each grid makes, what
 * they show, what a tap does, and how a grid that is shown sets stopped time running again. A test
 * builds the map through BuildMap, which returns only after frames have run, and then looks cells
 * up by their object names. The scene builder hands the two panels back through the fixture, and
 * tests switch those panels off and on to make a grid refresh. Progress goes in through
 * LevelService, so what the cells show is checked against the stored profile.
 */
#include <string>

#include "level_fixture.h"
#include "platform/levels.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace hm::leveltest {
namespace {

class LevelGridTest : public LevelEngine {
protected:
    // A level map with one grid per world; the grids start shown unless told otherwise.
    void BuildMap(bool shown = true) {
        // The builder writes the panels into the fixture through `this`, so world1 and world2 stay
        // null until the scene has been built.
        SceneManager::Register("GridMap", [this, shown] {
            for (int w = 1; w <= 2; ++w) {
                GameObject* panel = CreateObject("World" + std::to_string(w));
                // The active state is set before the grid is added: with `shown` false the grid is
                // never active, not even briefly, while the scene is being built.
                panel->SetActive(shown);
                auto* grid = panel->AddComponent<LevelGrid>();
                grid->world = w;
                (w == 1 ? world1 : world2) = panel;
            }
        });
        SceneManager::LoadScene("GridMap");
        Frames(2);
    }
    // Gives null when the grid has no such cell, which is how a test proves that a mission is
    // absent from the other world.
    Button* Cell(GameObject* grid, int n) {
        GameObject* o = grid->FindChild("Level " + std::to_string(n));
        return o ? o->GetComponent<Button>() : nullptr;
    }
    GameObject* world1 = nullptr;
    GameObject* world2 = nullptr;
};

TEST_F(LevelGridTest, EachWorldHasItsFiftyMissionButtonsBoundByName) {
    BuildMap();
    for (int n = 1; n <= 100; ++n) {
        // The worlds meet between 50 and 51: cell 50 must be in world1 and missing from world2,
        // cell 51 the other way round.
        GameObject* own = n <= 50 ? world1 : world2;
        GameObject* other = n <= 50 ? world2 : world1;
        Button* b = Cell(own, n);
        ASSERT_NE(b, nullptr) << n;
        EXPECT_EQ(Cell(other, n), nullptr) << n;
        ASSERT_EQ(b->HandlerNames().size(), 1u);
        EXPECT_EQ(b->HandlerNames()[0], "LevelGrid.LoadLevel(Mission " + std::to_string(n) + ")");
    }
}

TEST_F(LevelGridTest, ShowsLockAndStarsAndRefreshesThemWhenShownAgain) {
    BuildMap();
    GameObject* cell1 = world1->FindChild("Level 1");
    GameObject* cell2 = world1->FindChild("Level 2");
    EXPECT_FALSE(cell1->FindChild("Lock")->activeSelf());
    EXPECT_TRUE(cell2->FindChild("Lock")->activeSelf());
    EXPECT_EQ(cell1->FindChild("Star1")->GetComponent<Image>()->sprite, "star_empty");

    // Progress changes while the panel is hidden, so the new look can only come from showing it
    // again. The cell pointers taken earlier are used afterwards, so the grid has to update its
    // cells in place.
    world1->SetActive(false);
    Frames(1);
    LevelService::SetBool("Mission 1", "star_1", true);
    LevelService::SetBool("Mission 1", "star_2", true);
    LevelService::SetCompleted("Mission 1", true);
    world1->SetActive(true);
    Frames(1);
    EXPECT_EQ(cell1->FindChild("Star1")->GetComponent<Image>()->sprite, "star");
    EXPECT_EQ(cell1->FindChild("Star2")->GetComponent<Image>()->sprite, "star");
    EXPECT_EQ(cell1->FindChild("Star3")->GetComponent<Image>()->sprite, "star_empty");
    EXPECT_FALSE(cell2->FindChild("Lock")->activeSelf());
}

TEST_F(LevelGridTest, TapOnAnOpenMissionLoadsItAndOnALockedOneDoesNothing) {
    // Both scenes are registered, so a tap that wrongly opened Mission 2 would show up in the
    // active scene's name.
    RegisterEmpty("Mission 1");
    RegisterEmpty("Mission 2");
    BuildMap();
    EXPECT_TRUE(Cell(world1, 2)->Tap());  // shown and interactable, but locked
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "GridMap");

    EXPECT_TRUE(Cell(world1, 1)->Tap());
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Mission 1");
    EXPECT_EQ(LevelService::CurrentLevelName(), "Mission 1");
}

TEST_F(LevelGridTest, ShownWhileTimeStandsStillSetsTheTimeScaleBackToOne) {
    BuildMap(false);
    Time::setTimeScale(0.0f);
    Frames(1);
    EXPECT_EQ(Time::timeScale(), 0.0f);  // hidden grids leave time alone
    world2->SetActive(true);
    Frames(1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(LogCount(LogLevel::Warning, "LevelGrid: time scale was 0, set back to 1"), 1);

    // Shown again later with time running: no warning.
    world2->SetActive(false);
    Frames(1);
    world2->SetActive(true);
    Frames(1);
    // The count covers the whole log, so still 1 means that the second showing added nothing.
    EXPECT_EQ(LogCount(LogLevel::Warning, "LevelGrid: time scale was 0, set back to 1"), 1);
}

TEST_F(LevelGridTest, SceneStartingWithTimeFrozenGetsItBack) {
    Time::setTimeScale(0.0f);
    BuildMap(true);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // Two grids start in this scene, and a warning from either or from both is accepted.
    EXPECT_GE(LogCount(LogLevel::Warning, "LevelGrid: time scale was 0, set back to 1"), 1);
}

TEST_F(LevelGridTest, EachCellCaptionIsALevelTextForTheMissionWord) {
    int calls = 0;
    // The hook is set before the map is built because the captions start during BuildMap's frames.
    // It refers to a local variable, so it is cleared before the test ends.
    LevelTextHooks::onStart = [&](LevelText& t) {
        if (t.gameObject()->tag() == "loc_Mission") ++calls;
    };
    BuildMap();
    Frames(1);
    LevelTextHooks::onStart = nullptr;
    EXPECT_EQ(calls, 100);
    GameObject* caption = world2->FindChild("Level 77")->FindChild("Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_NE(caption->GetComponent<LevelText>(), nullptr);
}

TEST_F(LevelEngine, LevelTextCallsTheGameHookAfterItsStart) {
    int calls = 0;
    std::string seen;
    LevelTextHooks::onStart = [&](LevelText& t) {
        ++calls;
        seen = t.gameObject()->GetComponent<Text>()->text;
    };
    SceneManager::Register("TextScene", [] {
        GameObject* o = CreateObject("Heading");
        // The text is in place before LevelText is added, so the hook can already read it.
        o->AddComponent<Text>()->text = "Mission";
        o->AddComponent<LevelText>();
    });
    SceneManager::LoadScene("TextScene");
    Frames(3);
    LevelTextHooks::onStart = nullptr;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, "Mission");
}

}  // namespace
}  // namespace hm::leveltest
