// The shipped menu scenes, built in-process: their wiring, the rating row and the music object.
#include <algorithm>
#include <string>

#include "menu_fixture.h"
#include "menus/BackButton.h"
#include "menus/BackGrounddSound_Script.h"
#include "menus/LevelMenu.h"
#include "menus/MainMenuManager.h"
#include "menus/RatingStarsView.h"
#include "menus/RatingSystem.h"
#include "menus/Setting_script.h"
#include "menus/__Debug.h"
#include "state/Variables.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "platform/levels.h"
#include "scenes/Game.h"

namespace hm::menutest {
namespace {

// Builds the game's own registered scenes and checks that their components are wired to each other
// and react to taps. Since the scenes keep no pointers for the tests, Find looks an object up by
// name and FindComponent by type, both going through the roots in order, taking the first match
// and returning null if there is none. A test switches to a scene first, looks up what it needs
// and lets frames pass where a start or an animation has to run. Pointers found this way belong to
// the current scene and are looked up again after a switch.
GameObject* Find(const std::string& name) {
    for (GameObject* root : RootObjects()) {
        if (root->name() == name) return root;
        if (GameObject* o = root->FindChild(name)) return o;
    }
    return nullptr;
}

template <class T>
T* FindComponent() {
    for (GameObject* root : RootObjects())
        if (T* t = root->GetComponentInChildren<T>()) return t;
    return nullptr;
}

class MenuScenesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // RegisterGame runs once in the test process although SetUp runs for each test; later
        // tests count on the registrations still being there.
        static bool registered = false;
        if (!registered) {
            RegisterGame();
            registered = true;
        }
    }
};

TEST_F(MenuScenesTest, MainMenuIsFullyWiredAndAuthoredInTheTitleState) {
    Switch("MainMenu");
    auto* m = FindComponent<MainMenuManager>();
    ASSERT_NE(m, nullptr);
    // Stops the test at the first unwired field, because the checks below dereference several of
    // these pointers.
    for (GameObject* p : {m->mainMenu, m->WeaponMainMenu, m->WeaponsPanal, m->GearsPanal, m->WeaponsPanalButtonBackG,
                          m->GearsPanalButtonBackG, m->SubmainPanal, m->ShopPanal, m->SettingPanal, m->MapPanal,
                          m->loadingPanal, m->firstTimetext})
        ASSERT_NE(p, nullptr);
    ASSERT_NE(m->MoneyText, nullptr);
    ASSERT_NE(m->toggleAudioMute, nullptr);
    EXPECT_TRUE(m->mainMenu->activeSelf());
    EXPECT_FALSE(m->SubmainPanal->activeSelf());
    EXPECT_FALSE(m->loadingPanal->activeSelf());
    EXPECT_TRUE(m->WeaponsPanal->activeSelf());
    EXPECT_TRUE(m->WeaponsPanalButtonBackG->activeSelf());
    EXPECT_FALSE(m->GearsPanalButtonBackG->activeSelf());
    // The data folder is fresh, so the amount comes from the first-run set-up and shows that it
    // reached the label.
    EXPECT_EQ(m->MoneyText->text, "10000");

    auto* back = FindComponent<BackButton>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->sceneEnum, SceneEnum::MainMenu);
    // The back key's component must watch the very panels that the manager opens and closes; a
    // separate copy would leave the key acting on the wrong screen.
    EXPECT_EQ(back->fieldsForMainMenu.weaponShopPanel, m->ShopPanal);
    EXPECT_EQ(back->fieldsForMainMenu.settingsPanel, m->SettingPanal);
    ASSERT_NE(back->fieldsForMainMenu.exitPanel, nullptr);
    ASSERT_NE(back->fieldsForMainMenu.settingsBackButton, nullptr);
    ASSERT_NE(back->fieldsForMainMenu.weaponShopBackButton, nullptr);
    // The back buttons the key clicks are the screens' own back buttons.
    for (Button* b : {back->fieldsForMainMenu.settingsBackButton, back->fieldsForMainMenu.weaponShopBackButton}) {
        const auto names = b->HandlerNames();
        EXPECT_NE(std::find(names.begin(), names.end(), "MainMenuManager.BackButtonPressed"), names.end());
    }
}

TEST_F(MenuScenesTest, ASceneWithTheStoreWipeReturnsToAFreshInstall) {
    Switch("MainMenu");
    ASSERT_EQ(LogCount("First Time Opening"), 1);
    Variables::playerMoney = 42;
    // One frame lets the menu save the 42, so the 10000 at the end can only come from a second
    // first run.
    Frames(1);
    SceneManager::Register("DebugScene", [] { CreateObject("Debug")->AddComponent<__Debug>(); });
    Switch("DebugScene");
    // The first run stored 0 here. Reading the fallback 1 means the key itself is gone, not just
    // set to another value.
    EXPECT_EQ(PlayerPrefs::GetInt("FIRSTTIMEOPENING", 1), 1);
    Switch("MainMenu");
    EXPECT_EQ(LogCount("First Time Opening"), 2);
    EXPECT_EQ(Variables::playerMoney, 10000);
}

TEST_F(MenuScenesTest, MenuButtonsClick) {
    Switch("MainMenu");
    GameObject* play = Find("PlayButton");
    ASSERT_NE(play, nullptr);
    // Looks at the bound handler names without clicking, so neither the layout change nor the
    // sound is run.
    const auto names = play->GetComponent<Button>()->HandlerNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "MainMenuManager.PlayButtonPressed"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "ClickSound.PlaySound"), names.end());
}

// A state named RatingN_fM plays the change to N stars from M. Tapping star 3 at rating 1 gives
// Rating3_f1, star 5 then gives Rating5_f3, and star 1 gives Rating1_f5.
TEST_F(MenuScenesTest, RatingRowAnimatesFromTheCurrentRating) {
    Switch("MainMenu");
    auto* rating = FindComponent<RatingSystem>();
    ASSERT_NE(rating, nullptr);
    ASSERT_NE(rating->ratingAnimator, nullptr);
    EXPECT_EQ(rating->ratingAnimator->currentState(), "Rating1_f5");
    ASSERT_TRUE(Find("Star3")->GetComponent<Button>()->Tap());
    EXPECT_EQ(rating->ratingAnimator->currentState(), "Rating3_f1");
    EXPECT_EQ(rating->startupRating, 3);
    // Tapping the star that is already the rating must play nothing, so the history keeps its
    // length.
    const auto played = rating->ratingAnimator->history().size();
    ASSERT_TRUE(Find("Star3")->GetComponent<Button>()->Tap());
    EXPECT_EQ(rating->ratingAnimator->history().size(), played);
    ASSERT_TRUE(Find("Star5")->GetComponent<Button>()->Tap());
    EXPECT_EQ(rating->ratingAnimator->currentState(), "Rating5_f3");
    ASSERT_TRUE(Find("Star1")->GetComponent<Button>()->Tap());
    EXPECT_EQ(rating->ratingAnimator->currentState(), "Rating1_f5");
}

TEST_F(MenuScenesTest, StarRowDrawsTheRatingThePlayerTapped) {
    Switch("MainMenu");
    // Counts the stars drawn as filled, judging by the sprite on each image instead of the
    // animator state, so it checks what the player sees.
    auto filled = [] {
        int n = 0;
        for (int i = 1; i <= 5; ++i)
            if (Find("Star" + std::to_string(i))->GetComponent<Image>()->sprite == "star") ++n;
        return n;
    };
    // Half a second lets the row's animation finish before counting; the same wait follows each
    // tap.
    Seconds(0.5f);
    EXPECT_EQ(filled(), 1);
    ASSERT_TRUE(Find("Star4")->GetComponent<Button>()->Tap());
    Seconds(0.5f);
    EXPECT_EQ(filled(), 4);
    ASSERT_TRUE(Find("Star2")->GetComponent<Button>()->Tap());
    // Going from 4 down to 2 checks that stars are emptied as well as filled.
    Seconds(0.5f);
    EXPECT_EQ(filled(), 2);
}

// Needs no engine, as the parser is a static function of the text alone. It fills the target
// rating first and the previous one second.
TEST(RatingStarsViewParse, ReadsTheAnimatorStateNames) {
    int to = 0, from = 0;
    EXPECT_TRUE(RatingStarsView::ParseState("Rating3_f1", to, from));
    EXPECT_EQ(to, 3);
    EXPECT_EQ(from, 1);
    // Refused because the row has five stars; the next two fail on a wrong separator and on an
    // empty name.
    EXPECT_FALSE(RatingStarsView::ParseState("Rating6_f1", to, from));
    EXPECT_FALSE(RatingStarsView::ParseState("Rating3_x1", to, from));
    EXPECT_FALSE(RatingStarsView::ParseState("", to, from));
}

TEST_F(MenuScenesTest, SettingsScreenFrameRateChoices) {
    Switch("MainMenu");
    auto* m = FindComponent<MainMenuManager>();
    // The settings panel is not part of the title state, so it is opened first and given two
    // frames for its script to start; the drop-downs are read only after that.
    m->SettingButtonPressed();
    Frames(2);
    auto* s = FindComponent<Setting_script>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->started());
    // Both selections are the index 2 that the first run stored, not a frame rate or a quality
    // figure.
    EXPECT_EQ(s->FrameRateDropDown->value(), 2);
    EXPECT_EQ(s->QualityDropDown->value(), 2);
    // Setting the value runs the bound handler: index 3 gives the device 60 frames a second, while
    // the store keeps the index 3.
    s->FrameRateDropDown->setValue(3);
    EXPECT_EQ(Device::targetFrameRate(), 60);
    EXPECT_EQ(PlayerPrefs::GetInt("FrameRates"), 3);
    s->SetFrameRate(4);  // not one of the four choices: nothing changes
    EXPECT_EQ(Device::targetFrameRate(), 60);
    EXPECT_EQ(PlayerPrefs::GetInt("FrameRates"), 3);
    // The menu's sound switch is the settings panel's, bound to its mute.
    EXPECT_EQ(m->toggleAudioMute, s->gameObject()->GetComponentInChildren<Toggle>());
}

TEST_F(MenuScenesTest, LevelMenuStartsWithBothWorldPanelsShownAndIsWired) {
    LevelService::LoadLevel("LevelMenu");
    // Two frames are about 0.03 s, so the scene has started but the half-second wait that closes
    // the world panels is still running.
    Frames(2);
    auto* lm = FindComponent<LevelMenu>();
    ASSERT_NE(lm, nullptr);
    EXPECT_TRUE(lm->World1Panal->activeSelf());
    EXPECT_TRUE(lm->World2Panal->activeSelf());
    EXPECT_NE(lm->World1Panal->GetComponentInChildren<LevelGrid>(), nullptr);
    EXPECT_EQ(lm->World2Panal->GetComponentInChildren<LevelGrid>()->world, 2);
    auto* back = FindComponent<BackButton>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->sceneEnum, SceneEnum::LevelSelect);
    // The back key's grids must be the same panels that the level menu shows and hides.
    EXPECT_EQ(back->fieldsForLevelSelect.grid1, lm->World1Panal);
    EXPECT_EQ(back->fieldsForLevelSelect.grid2, lm->World2Panal);
    Seconds(0.6f);
    EXPECT_FALSE(lm->World1Panal->activeSelf());
    EXPECT_TRUE(lm->MapPanal->activeSelf());
}

TEST_F(MenuScenesTest, OneMusicObjectAcrossTheMenuScenes) {
    Switch("Splash");
    BackGrounddSound_Script* first = BackGrounddSound_Script::Instance();
    ASSERT_NE(first, nullptr);
    Switch("MainMenu");
    Switch("LevelMenu");
    // Enters the splash a second time, the scene where the music object was first found, so that a
    // duplicate would turn up here.
    Switch("Splash");
    Frames(1);
    // The first object must be the one that survives; a newer one taking its place would restart
    // the music.
    EXPECT_EQ(BackGrounddSound_Script::Instance(), first);
    int n = 0;
    for (GameObject* o : RootObjects())
        if (o->GetComponent<BackGrounddSound_Script>() && !o->destroyed()) ++n;
    // Objects already marked destroyed are left out of the count, since one may still be listed
    // among the roots.
    EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace hm::menutest
