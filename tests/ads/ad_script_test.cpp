// The level map's interstitial with a fake ad service, and the house interstitial the game ships.
#include <gtest/gtest.h>

#include "ads/LevelMenuAdScript.h"
#include "armory/EngineScene.h"
#include "platform/ads.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "support/FakeAdSdk.h"

namespace hm {
namespace {

using componenttest::EngineScene;
using hm::testing::FakeAdSdk;

// Game time moves only through Frames and Seconds here. A test that wants the fake installs it
// before building the scene; the others run against the house ad.
class AdScriptTest : public EngineScene {
protected:
    // The service is set for the whole process, so a fake left in place would reach the tests that
    // expect the house ad.
    void TearDown() override {
        Ads::SetSdk(nullptr);  // back to the house ad
        EngineScene::TearDown();
    }
    // Each call loads the scene afresh with a new script object, which is how a test makes a
    // second visit.
    void BuildLevelMenu() {
        Load([] { CreateObject("AdObject")->AddComponent<LevelMenuAdScript>(); });
    }
};

TEST_F(AdScriptTest, AdReadyInTimeIsShownOnceAndLogged) {
    FakeAdSdk* fake = FakeAdSdk::Install(0.5);
    BuildLevelMenu();
    Frames(1);
    EXPECT_EQ(fake->initializeCalls, 1);
    EXPECT_EQ(fake->preloadCalls, 1);
    // 0.9 s falls short of the 1 s wait and the next 0.2 s passes it, while the ad has been ready
    // since 0.5 s. Only the wait can be holding the show back.
    Seconds(0.9f);
    EXPECT_EQ(fake->showCalls, 0) << "the show waits 1 s";
    Seconds(0.2f);
    EXPECT_EQ(fake->showCalls, 1);
    EXPECT_EQ(LogCount("SHOW Quorvane Video Ad"), 1);
    EXPECT_TRUE(Logged(LogLevel::Info, "SHOW Quorvane Video Ad"));
    Seconds(3.0f);
    EXPECT_EQ(fake->showCalls, 1) << "one show per visit";
}

TEST_F(AdScriptTest, AdNotReadyAfterOneSecondIsSkippedSilently) {
    // With 1.5 the ad would become ready half a second after the check at 1 s. Running on to 3 s
    // proves that a late ad is dropped and not shown late.
    for (double preload : {1.5, -1.0}) {
        SCOPED_TRACE(preload);
        FakeAdSdk* fake = FakeAdSdk::Install(preload);
        BuildLevelMenu();
        Seconds(3.0f);
        EXPECT_EQ(fake->preloadCalls, 1);
        EXPECT_EQ(fake->showCalls, 0);
        EXPECT_EQ(LogCount("SHOW Quorvane Video Ad"), 0);
    }
}

TEST_F(AdScriptTest, ShowWaitsForGameTime) {
    FakeAdSdk* fake = FakeAdSdk::Install(0.0);
    BuildLevelMenu();
    Frames(1);
    // The ad needs no preload time, so the stopped clock is all that delays the show. Once the
    // scale is 1 again, 1.1 s covers the whole wait.
    Time::setTimeScale(0.0f);
    Seconds(2.0f);
    EXPECT_EQ(fake->showCalls, 0);
    Time::setTimeScale(1.0f);
    Seconds(1.1f);
    EXPECT_EQ(fake->showCalls, 1);
}

TEST_F(AdScriptTest, EveryVisitInitialisesPreloadsAndTriesAgain) {
    FakeAdSdk* fake = FakeAdSdk::Install(0.5);
    BuildLevelMenu();
    Seconds(1.5f);
    // The same fake stays installed, so its counters add up over both visits.
    BuildLevelMenu();
    Seconds(1.5f);
    EXPECT_EQ(fake->initializeCalls, 2);
    EXPECT_EQ(fake->preloadCalls, 2);
    EXPECT_EQ(fake->showCalls, 2);
    EXPECT_EQ(LogCount("SHOW Quorvane Video Ad"), 2);
}

TEST_F(AdScriptTest, HouseAdIsReadyAfterHalfASecondAndShowsItsOwnPanel) {
    Load([] { CreateObject("Menu"); });
    InterstitialAdSdk& sdk = Ads::Sdk();
    sdk.Initialize();
    EXPECT_FALSE(sdk.IsInterstitialPreloaded()) << "nothing preloaded yet";
    sdk.PreloadInterstitial();
    // 0.4 s and then 0.15 s more give 0.55 s, so the two checks lie on either side of the half
    // second.
    Seconds(0.4f);
    EXPECT_FALSE(sdk.IsInterstitialPreloaded());
    Seconds(0.15f);
    EXPECT_TRUE(sdk.IsInterstitialPreloaded());
    sdk.ShowInterstitial();
    GameObject* panel = FindByPath("HouseInterstitial");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->activeInHierarchy());
    ASSERT_NE(FindByPath("HouseInterstitial/Title"), nullptr);
    EXPECT_FALSE(FindByPath("HouseInterstitial/Title")->GetComponent<Text>()->text.empty());
    EXPECT_FALSE(sdk.IsInterstitialPreloaded()) << "a shown ad needs a new preload";
    FindByPath("HouseInterstitial/CloseButton")->GetComponent<Button>()->Click();
    Frames(1);
    EXPECT_EQ(FindByPath("HouseInterstitial"), nullptr);
}

TEST_F(AdScriptTest, LevelMenuWithTheHouseAdShowsIt) {
    // No fake is installed; 1.2 s is past both the house ad's half-second preload and the script's
    // 1 s wait.
    BuildLevelMenu();
    Seconds(1.2f);
    EXPECT_TRUE(Logged(LogLevel::Info, "SHOW Quorvane Video Ad"));
    EXPECT_NE(FindByPath("HouseInterstitial"), nullptr);
}

}  // namespace
}  // namespace hm
