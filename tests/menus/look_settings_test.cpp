// The look settings of the "Controls and display" tab as the kit's camera takes them: invert Y turns the
// vertical look the other way, the field of view reaches the camera, a mouse with its smoothing off turns
// the view whole in its frame; each from the store on the look's next frame and again after a restart.
#include <gtest/gtest.h>

#include "kit/kit_fixture.h"
#include "menus/PlayerSettings.h"
#include "mission/KitHooksInstall.h"
#include "platform/prefs.h"
#include "platform/render.h"

namespace hm {
namespace {

class LookSettingsTest : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        InstallGameKitHooks();
        PlayerSettings::InstallHooks();
        PlayerPrefs::SetFloat("SensitivityValue", 3.0f);
        PlayerPrefs::SetFloat("SmoothnessValue", 1.0f);  // no smoothing: one frame turns the whole way
    }
    void Spawn() {
        Arena([this] { SpawnPlayer(); });
        look = Camera()->GetComponent<SmoothMouseLook>();
        ASSERT_NE(look, nullptr);
    }
    // The pitch change of one frame with the pointer moved `up` units upwards.
    float PitchTurn(float up, bool unsmoothed = false) {
        const float before = look->pitch;
        engine::FrameInput in;
        in.look = Vec2{0.0f, up};
        in.lookUnsmoothed = unsmoothed;
        SetInput(in);
        Frames(1);
        ClearInput();
        return look->pitch - before;
    }
    float FieldOfView() const { return Camera()->GetComponent<hm::Camera>()->fieldOfView; }

    SmoothMouseLook* look = nullptr;
};

TEST_F(LookSettingsTest, InvertYTurnsTheVerticalLookTheOtherWayFromTheNextFrame) {
    Spawn();
    const float turn = 10.0f * 3.0f * SmoothMouseLook::degreesPerUnit;
    EXPECT_NEAR(PitchTurn(10.0f), -turn, 1e-4f);  // the pointer up looks up (pitch is positive downwards)
    PlayerPrefs::SetInt(PlayerSettings::kInvertY, 1);
    EXPECT_NEAR(PitchTurn(10.0f), turn, 1e-4f);
    EXPECT_NEAR(PitchTurn(-10.0f), -turn, 1e-4f);
    PlayerPrefs::SetInt(PlayerSettings::kInvertY, 0);
    EXPECT_NEAR(PitchTurn(10.0f), -turn, 1e-4f);
}

TEST_F(LookSettingsTest, TheFieldOfViewReachesTheCameraWithinItsRange) {
    struct Case {
        bool stored;
        float value, expected;
    };
    for (const Case& c : {Case{false, 0.0f, 70.0f}, Case{true, 95.0f, 95.0f}, Case{true, 500.0f, 110.0f},
                          Case{true, 1.0f, 50.0f}, Case{true, std::nanf(""), 70.0f}}) {
        SCOPED_TRACE(c.value);
        PlayerPrefs::DeleteAll();
        if (c.stored) PlayerPrefs::SetFloat(PlayerSettings::kFieldOfView, c.value);
        Spawn();
        Frames(1);
        EXPECT_FLOAT_EQ(FieldOfView(), c.expected);
    }
}

TEST_F(LookSettingsTest, TheChoicesHoldAfterARestart) {
    PlayerPrefs::SetInt(PlayerSettings::kInvertY, 1);
    PlayerPrefs::SetFloat(PlayerSettings::kFieldOfView, 88.0f);
    Restart();
    Spawn();
    EXPECT_FLOAT_EQ(FieldOfView(), 88.0f);
    EXPECT_GT(PitchTurn(10.0f), 0.0f);
}

TEST_F(LookSettingsTest, AnUnsmoothedLookTurnsWholeWhileTheSmoothnessStaysForTheRest) {
    PlayerPrefs::SetFloat("SmoothnessValue", 0.3f);
    Spawn();
    const float turn = 10.0f * 3.0f * SmoothMouseLook::degreesPerUnit;
    const float smoothed = PitchTurn(10.0f);
    EXPECT_LT(-smoothed, turn * 0.9f);
    EXPECT_GT(-smoothed, 0.0f);
    Frames(30);  // the smoothed turn settles
    EXPECT_NEAR(PitchTurn(10.0f, true), -turn, 1e-4f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SmoothnessValue"), 0.3f);
}

}  // namespace
}  // namespace hm
