// The touch controls on the real game: the movement stick, the look drag with the look settings, fire
// held on the HUD's button, buttons tapped by one finger while others move and look, and taps and
// slider drags in the menus.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/SceneQuery.h"
#include "app/touch/CanvasHit.h"
#include "app/touch/TouchControls.h"
#include "engine/engine.h"
#include "platform/fpskit.h"
#include "platform/levels.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"
#include "scenes/Game.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"
#include "support/engine_fixture.h"

namespace hm::touchtest {
namespace {

using touch::TouchControls;

constexpr Vec2 kLeftThumb{300.0f, 420.0f};
constexpr Vec2 kRightThumb{900.0f, 300.0f};

class TouchTest : public test::EngineFixture {
protected:
    TouchTest() : EngineFixture({.seed = 3}) {}

    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGame();
        // A first run on the main menu writes the look settings and the stocks.
        SceneManager::LoadScene("MainMenu");
        Frames(5);
    }

    // Mission 1, once its opening fade (which takes the screen's taps) has cleared.
    void EnterMission() {
        LevelService::LoadLevel("Mission 1");
        Frames(3);
        Play(200);
        ASSERT_TRUE(touch::PlayerControlsLive());
    }

    // Frames with this frame's touch input, as the front-end feeds it.
    void Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine::FrameInput in;
            fingers.Apply(in);
            engine::Engine::Instance().SetFrameInput(in);
            engine::Engine::Instance().RunFrame(test::kFrameStep);
        }
    }

    // The centre of the shown widget bound to `handler` on the canvas.
    static Vec2 CentreOf(const std::string& handler) {
        auto c = touch::WidgetCentre(handler);
        if (!c) ADD_FAILURE() << "no shown widget bound to " << handler;
        return c.value_or(Vec2{});
    }

    void Tap(TouchControls::FingerId id, Vec2 p) {
        fingers.Down(id, p);
        fingers.Up(id, p);
    }

    static SmoothMouseLook& Look() { return *MainCamera()->GetComponent<SmoothMouseLook>(); }
    static Vec3 PlayerAt() { return app::FindPlayer()->gameObject()->position(); }

    TouchControls fingers;
};

struct StickCase {
    Vec2 thumbOffset;  // from where the thumb landed, canvas units (y down)
    Vec2 axis;         // x strafe right, y forward
};

class StickAxis : public TouchTest, public ::testing::WithParamInterface<StickCase> {};

TEST_P(StickAxis, FollowsTheThumbFromWhereItLanded) {
    EnterMission();
    fingers.Down(1, kLeftThumb);
    fingers.Move(1, {kLeftThumb.x + GetParam().thumbOffset.x, kLeftThumb.y + GetParam().thumbOffset.y});
    engine::FrameInput in;
    fingers.Apply(in);
    EXPECT_NEAR(in.move.x, GetParam().axis.x, 1e-4f);
    EXPECT_NEAR(in.move.y, GetParam().axis.y, 1e-4f);
    ASSERT_TRUE(fingers.Stick().has_value());
    EXPECT_FLOAT_EQ(fingers.Stick()->thumb.x, kLeftThumb.x + GetParam().thumbOffset.x);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StickAxis,
    ::testing::Values(StickCase{{0.0f, -touch::kStickRadius}, {0.0f, 1.0f}},           // up the screen: forward
                      StickCase{{touch::kStickRadius, 0.0f}, {1.0f, 0.0f}},            // right: strafe right
                      StickCase{{-touch::kStickRadius * 0.5f, 0.0f}, {-0.5f, 0.0f}},   // half way: half speed
                      StickCase{{0.0f, 3.0f * touch::kStickRadius}, {0.0f, -1.0f}},    // past the reach: full
                      StickCase{{5.0f, 5.0f}, {0.0f, 0.0f}}));                         // a resting thumb

TEST_F(TouchTest, StickPulledPastItsReachDragsItsCentreAlong) {
    EnterMission();
    fingers.Down(1, kLeftThumb);
    fingers.Move(1, {kLeftThumb.x, kLeftThumb.y - 3.0f * touch::kStickRadius});
    fingers.Move(1, {kLeftThumb.x, kLeftThumb.y - 2.0f * touch::kStickRadius});  // back down a reach
    EXPECT_NEAR(fingers.StickAxis().y, 0.0f, 1e-4f) << "turning back answers at once";
    fingers.Up(1, kLeftThumb);
    EXPECT_FALSE(fingers.Stick().has_value());
    EXPECT_EQ(fingers.StickAxis().y, 0.0f);
}

TEST_F(TouchTest, StickWalksThePlayerAndStopsWhenLifted) {
    EnterMission();
    Play(30);
    const Vec3 start = PlayerAt();
    fingers.Down(1, kLeftThumb);
    fingers.Move(1, {kLeftThumb.x, kLeftThumb.y - touch::kStickRadius});
    Play(60);
    const Vec3 walked = PlayerAt();
    EXPECT_GT(std::hypot(walked.x - start.x, walked.z - start.z), 1.0f);
    fingers.Up(1, kLeftThumb);
    Play(30);  // the player comes to a stop
    const Vec3 stopped = PlayerAt();
    Play(30);
    EXPECT_NEAR(PlayerAt().x, stopped.x, 1e-3f);
    EXPECT_NEAR(PlayerAt().z, stopped.z, 1e-3f);
}

struct LookSettings {
    float sensitivity, smoothness;
};

class LookDrag : public TouchTest, public ::testing::WithParamInterface<LookSettings> {};

TEST_P(LookDrag, TurnsTheViewByTheLookSettings) {
    EnterMission();
    // Saved as the settings panel saves them; the camera reads them at every update.
    Variables::SensitivityValue = GetParam().sensitivity;
    Variables::SmoothnessValue = GetParam().smoothness;
    SavedVariables::SaveVariables();
    const float yaw = Look().yaw, pitch = Look().pitch;
    fingers.Down(2, kRightThumb);
    fingers.Move(2, {kRightThumb.x + 60.0f, kRightThumb.y});
    fingers.Move(2, {kRightThumb.x + 100.0f, kRightThumb.y - 20.0f});  // right and up
    Play(1);
    const float firstFrame = std::remainder(Look().yaw - yaw, 360.0f);
    Play(180);  // the smoothing hands out the whole turn
    const float perUnit = touch::kLookPerCanvasUnit * GetParam().sensitivity * SmoothMouseLook::degreesPerUnit;
    EXPECT_NEAR(firstFrame, 100.0f * perUnit * GetParam().smoothness, 0.05f) << "smoothed as the setting says";
    EXPECT_NEAR(std::remainder(Look().yaw - yaw, 360.0f), 100.0f * perUnit, 0.05f);
    EXPECT_NEAR(Look().pitch - pitch, -20.0f * perUnit, 0.05f) << "dragging up looks up";
}

INSTANTIATE_TEST_SUITE_P(Settings, LookDrag,
                         ::testing::Values(LookSettings{1.0f, 0.3f}, LookSettings{3.0f, 0.9f}, LookSettings{6.0f, 0.1f}));

TEST_F(TouchTest, LookFingerShowsWhereItLandedAndWhereItIsUntilLifted) {
    EnterMission();
    EXPECT_FALSE(fingers.Look().has_value());
    fingers.Down(1, kLeftThumb);  // the stick is no look finger
    EXPECT_FALSE(fingers.Look().has_value());
    fingers.Down(2, kRightThumb);
    fingers.Move(2, {kRightThumb.x + 40.0f, kRightThumb.y + 10.0f});
    ASSERT_TRUE(fingers.Look().has_value());
    EXPECT_FLOAT_EQ(fingers.Look()->landed.x, kRightThumb.x);
    EXPECT_FLOAT_EQ(fingers.Look()->landed.y, kRightThumb.y);
    EXPECT_FLOAT_EQ(fingers.Look()->now.x, kRightThumb.x + 40.0f);
    EXPECT_FLOAT_EQ(fingers.Look()->now.y, kRightThumb.y + 10.0f);
    fingers.Up(2, kRightThumb);
    EXPECT_FALSE(fingers.Look().has_value());
}

TEST_F(TouchTest, StickLookAndFireAtOnceEachKeepTheirFinger) {
    EnterMission();
    fingers.Down(1, kLeftThumb);
    fingers.Down(2, kRightThumb);
    fingers.Down(3, CentreOf(touch::kFireHandler));
    fingers.Move(1, {kLeftThumb.x + touch::kStickRadius, kLeftThumb.y});
    fingers.Move(2, {kRightThumb.x - 30.0f, kRightThumb.y});
    // A second thumb on either half takes no control from the first.
    fingers.Down(4, {kLeftThumb.x + 50.0f, kLeftThumb.y + 50.0f});
    fingers.Move(4, {kLeftThumb.x - 200.0f, kLeftThumb.y + 50.0f});
    fingers.Down(5, {kRightThumb.x + 100.0f, kRightThumb.y});
    fingers.Move(5, {kRightThumb.x + 300.0f, kRightThumb.y});

    engine::FrameInput first;
    fingers.Apply(first);
    EXPECT_FLOAT_EQ(first.move.x, 1.0f);
    EXPECT_FLOAT_EQ(first.move.y, 0.0f);
    EXPECT_FLOAT_EQ(first.look.x, -30.0f * touch::kLookPerCanvasUnit);
    EXPECT_TRUE(first.fireDown);
    EXPECT_TRUE(first.fireHeld);

    engine::FrameInput next;
    fingers.Apply(next);
    EXPECT_FLOAT_EQ(next.move.x, 1.0f) << "the stick holds";
    EXPECT_FLOAT_EQ(next.look.x, 0.0f) << "a look finger at rest turns nothing";
    EXPECT_FALSE(next.fireDown);
    EXPECT_TRUE(next.fireHeld);

    fingers.Up(3, CentreOf(touch::kFireHandler));
    engine::FrameInput lifted;
    fingers.Apply(lifted);
    EXPECT_FALSE(lifted.fireHeld);
    EXPECT_FLOAT_EQ(lifted.move.x, 1.0f);
}

TEST_F(TouchTest, FireHeldKeepsAnAutomaticGunShooting) {
    EnterMission();
    Play(72);  // the equip set is given 0.2 s in
    WeaponBehavior* gun = app::FindPlayerWeapons()->Current();
    ASSERT_TRUE(gun && gun->haveWeapon && gun->automatic);
    const int loaded = gun->bulletsLeft;
    fingers.Down(7, CentreOf(touch::kFireHandler));
    Play(30);  // half a second
    const int held = loaded - gun->bulletsLeft;
    EXPECT_GE(held, static_cast<int>(0.5f / gun->fireRate) - 1);
    fingers.Up(7, CentreOf(touch::kFireHandler));
    const int after = gun->bulletsLeft;
    Play(30);
    EXPECT_EQ(gun->bulletsLeft, after) << "lifting the finger stops the fire";
}

TEST_F(TouchTest, HudButtonTappedWhileMovingActsAndTheStickStops) {
    EnterMission();
    fingers.Down(1, kLeftThumb);
    fingers.Move(1, {kLeftThumb.x, kLeftThumb.y - touch::kStickRadius});
    Play(10);
    Tap(2, CentreOf("LevelManager.PauseButtonClicked"));
    Play(2);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "the pause menu is up";
    EXPECT_FALSE(touch::PlayerControlsLive());
    engine::FrameInput in;
    fingers.Apply(in);
    EXPECT_EQ(in.move.y, 0.0f) << "a paused game takes no movement";
    EXPECT_TRUE(fingers.IsDown(1));
}

TEST_F(TouchTest, FingerSlidOffAButtonDoesNotTapIt) {
    EnterMission();
    const Vec2 pause = CentreOf("LevelManager.PauseButtonClicked");
    fingers.Down(1, pause);
    fingers.Move(1, {640.0f, 360.0f});
    fingers.Up(1, {640.0f, 360.0f});
    Play(2);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // Lifted back on the button, it is a tap.
    fingers.Down(1, pause);
    fingers.Move(1, {640.0f, 360.0f});
    fingers.Up(1, pause);
    Play(2);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(TouchTest, MenuTapsAreClicksAndDragsMoveSliders) {
    Tap(1, CentreOf("MainMenuManager.SettingButtonPressed"));
    Frames(60);
    Slider* sensitivity = nullptr;
    for (Slider* s : app::FindAllComponents<Slider>(true))
        if (s->gameObject()->name() == "SensitivitySlider") sensitivity = s;
    ASSERT_NE(sensitivity, nullptr) << "the settings panel is open";
    const Rect r = touch::CanvasRect(*sensitivity->gameObject());
    const float y = r.y + r.h * 0.5f;
    fingers.Down(2, {r.x + r.w * 0.5f, y});
    const float middle = sensitivity->value();
    EXPECT_NEAR(middle, (sensitivity->minValue + sensitivity->maxValue) * 0.5f, 1e-3f);
    fingers.Move(2, {r.x + r.w + 200.0f, y + 80.0f});  // far past the end, and off the slider
    EXPECT_FLOAT_EQ(sensitivity->value(), sensitivity->maxValue);
    fingers.Move(2, {r.x - 50.0f, y});
    fingers.Up(2, {r.x - 50.0f, y});
    EXPECT_FLOAT_EQ(sensitivity->value(), sensitivity->minValue);
    // A drag on the menu's background is neither a stick nor a look.
    fingers.Down(3, kLeftThumb);
    fingers.Move(3, {kLeftThumb.x, kLeftThumb.y - touch::kStickRadius});
    EXPECT_FALSE(fingers.Stick().has_value());
}

TEST_F(TouchTest, CancelledFingersTapNothingAndLaterEventsOfThemAreIgnored) {
    EnterMission();
    const Vec2 pause = CentreOf("LevelManager.PauseButtonClicked");
    fingers.Down(1, pause);
    fingers.Down(2, kLeftThumb);
    fingers.CancelAll();
    fingers.Move(2, {kLeftThumb.x, kLeftThumb.y - touch::kStickRadius});
    fingers.Up(1, pause);
    Play(2);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(fingers.Stick().has_value());
}

}  // namespace
}  // namespace hm::touchtest
