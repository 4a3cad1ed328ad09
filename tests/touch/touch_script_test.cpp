// The runner's touch commands as a script author uses them: fingers on the 1280x720 canvas walk the
// player and tap the HUD's buttons, and a bad touch line stops the script with a message.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/runner_harness.h"

namespace hm::test {
namespace {

// Mission 1 once its opening fade has cleared; the pause button sits at the HUD's top right.
const std::string kMission = "scene \"Mission 1\"\nseconds 3.5\n";
const std::string kPauseButton = "1222 48";

TEST(TouchScript, StickWalksAndAButtonTappedMeanwhilePauses) {
    RunResult r = RunScript(kMission +
                            "dump\n"
                            "touch-down 1 300 420\n"
                            "touch-move 1 300 300\n"
                            "seconds 1\n"
                            "dump\n"
                            "touch-down 2 " + kPauseButton + "\n"
                            "touch-up 2 " + kPauseButton + "\n"
                            "frames 2\n"
                            "dump\n"
                            "seconds 1\n"
                            "dump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u);
    auto at = [&](std::size_t i, int axis) { return r.dumps[i]["player"]["position"][axis].get<double>(); };
    EXPECT_GT(std::hypot(at(1, 0) - at(0, 0), at(1, 2) - at(0, 2)), 1.0) << "the stick walked the player";
    EXPECT_FALSE(FindObject(r.dumps[1], "PauseMenu").value("shown", true));
    EXPECT_TRUE(FindObject(r.dumps[2], "PauseMenu").value("shown", false)) << "the second finger's tap paused";
    EXPECT_NEAR(at(3, 0), at(2, 0), 1e-6) << "paused, the held stick walks no farther";
    EXPECT_NEAR(at(3, 2), at(2, 2), 1e-6);
}

struct BadTouch {
    std::string line, message;
};

class BadTouchLine : public ::testing::TestWithParam<BadTouch> {};

TEST_P(BadTouchLine, StopsWithThreeNamingTheLine) {
    RunResult r = RunScript(GetParam().line + "\ndump\n");
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_TRUE(r.dumps.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadTouchLine,
    ::testing::Values(BadTouch{"touch-down 1 20", "script:1: usage: touch-down ID X Y"},
                      BadTouch{"touch-down one 1 2", "script:1: touch-down: expected a whole number for the finger, got 'one'"},
                      BadTouch{"touch-down 1 nan 2", "script:1: touch-down: expected canvas coordinates, got 'nan' '2'"},
                      BadTouch{"touch-down 1 1 2\ntouch-down 1 3 4", "script:2: touch-down: finger 1 is already down"},
                      BadTouch{"touch-move 4 1 2", "script:1: touch-move: finger 4 is not down"},
                      BadTouch{"touch-down 4 1 2\ntouch-up 4 1 2\ntouch-up 4 1 2", "script:3: touch-up: finger 4 is not down"}));

}  // namespace
}  // namespace hm::test
