// The menus' small helpers: the panel switch behind close, cancel and opener buttons, and the loading
// screen's progress bar.
#include <string>

#include "menu_fixture.h"
#include "menus/LoadingBar.h"
#include "menus/PanelSwitch.h"
#include "scenes/SceneKit.h"

namespace hm::menutest {
namespace {

namespace kit = hm::scenekit;

// The scene builder fills these pointers while Load runs. They point to objects of the Widgets
// scene, so they are good only while that scene is loaded.
PanelSwitch* g_switch = nullptr;
LoadingBar* g_bar = nullptr;

class SmallWidgetsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::Register("Next", [] { CreateObject("NextRoot"); });
        Load("Widgets", [] {
            GameObject* target = kit::Group("Target", nullptr, layout::Stretch(), false);
            g_switch = CreateObject("Switch")->AddComponent<PanelSwitch>();
            g_switch->target = target;
            GameObject* bar = kit::Panel("Bar", nullptr, layout::At(layout::kTopLeft, 0, 0, 100, 10));
            g_bar = bar->AddComponent<LoadingBar>();
            g_bar->fill = bar->GetComponent<Image>();
            // Starts at a value other than zero, so that the empty bar the test expects must come
            // from LoadingBar itself.
            g_bar->fill->fillAmount = 0.7f;
        });
    }
};

TEST_F(SmallWidgetsTest, PanelSwitchShowsHidesAndFlips) {
    GameObject* t = g_switch->target;
    g_switch->Show();
    EXPECT_TRUE(t->activeSelf());
    // A second Show must leave the target visible; only Flip depends on the state before it.
    g_switch->Show();
    EXPECT_TRUE(t->activeSelf());
    g_switch->Hide();
    EXPECT_FALSE(t->activeSelf());
    g_switch->Flip();
    EXPECT_TRUE(t->activeSelf());
    g_switch->Flip();
    EXPECT_FALSE(t->activeSelf());
}

TEST_F(SmallWidgetsTest, LoadingBarIsEmptyWithNoLoadAndFillsDuringABackgroundLoad) {
    EXPECT_FLOAT_EQ(g_bar->fill->fillAmount, 0.0f);
    SceneManager::LoadSceneAsync("Next");
    float last = 0.0f;
    bool between = false;
    // The limit of 30 frames ends the test if the load never finishes. The scene is checked before
    // each reading of the bar, because the bar belongs to Widgets and must not be touched once
    // Next is active.
    for (int i = 0; i < 30 && SceneManager::ActiveSceneName() == "Widgets"; ++i) {
        const float now = g_bar->fill->fillAmount;
        EXPECT_GE(now, last);
        EXPECT_LE(now, 1.0f);
        if (now > 0.0f && now < 1.0f) between = true;
        last = now;
        Frames(1);
    }
    // Without this, a bar that jumped straight from 0 to 1 would pass the other checks.
    EXPECT_TRUE(between);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Next");
}

}  // namespace
}  // namespace hm::menutest
