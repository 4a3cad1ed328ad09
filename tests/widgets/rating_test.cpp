// The five-star rating row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "armory/EngineScene.h"
#include "menus/RatingSystem.h"
#include "platform/ui.h"

namespace hm {
namespace {

using componenttest::EngineScene;

TEST(RatingStates, TwentyStatesFromEveryRatingToEveryOther) {
    // Five by five gives 25 pairs; the five with equal ratings have no state, which leaves 20. The
    // target comes first in the name: going from 1 to 3 is "Rating3_f1".
    int count = 0;
    for (int to = 1; to <= 5; ++to) {
        for (int from = 1; from <= 5; ++from) {
            const std::string name = RatingSystem::StateName(to, from);
            if (to == from) {
                EXPECT_EQ(name, "");
            } else {
                EXPECT_EQ(name, "Rating" + std::to_string(to) + "_f" + std::to_string(from));
                ++count;
            }
        }
    }
    EXPECT_EQ(count, 20);
    // A rating outside 1 to 5 on either side gives an empty name.
    EXPECT_EQ(RatingSystem::StateName(0, 1), "");
    EXPECT_EQ(RatingSystem::StateName(3, 6), "");
}

class RatingTest : public EngineScene {
protected:
    void Build(int startupRating) {
        Load([this, startupRating] {
            GameObject* row = CreateObject("RatingStars");
            animator = row->AddComponent<Animator>();
            rating = row->AddComponent<RatingSystem>();
            rating->ratingAnimator = animator;
            // Set inside the load, before the first frame runs, because the start-up animation is
            // chosen from it.
            rating->startupRating = startupRating;
        });
        Frames(1);
    }
    Animator* animator = nullptr;
    RatingSystem* rating = nullptr;
};

TEST_F(RatingTest, StartUpDisplayAndStarTaps) {
    using V = std::vector<std::string>;
    struct Case {
        int startup;
        std::vector<float> taps;
        V played;
        int final;
    };
    // Start-up plays from 1, except that rating 1 plays from 5. With start-up 4 and taps 2 and 5,
    // the states are 4 from 1, 2 from 4, then 5 from 2. Tapping the current rating, a fraction or
    // a number out of range plays nothing, and a start-up value out of range also blocks later
    // taps.
    const std::vector<Case> cases{
        {1, {}, {"Rating1_f5"}, 1},
        {1, {3.0f, 3.0f}, {"Rating1_f5", "Rating3_f1"}, 3},
        {5, {1.0f}, {"Rating5_f1", "Rating1_f5"}, 1},
        {4, {2.0f, 5.0f}, {"Rating4_f1", "Rating2_f4", "Rating5_f2"}, 5},
        {2, {2.5f, 6.0f, 0.0f, -1.0f}, {"Rating2_f1"}, 2},
        {0, {1.0f, 3.0f, 5.0f}, {}, 0},
        {7, {2.0f}, {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("startup " + std::to_string(c.startup));
        // Each case gets a new animator, so its history holds this case's states alone.
        Build(c.startup);
        for (float t : c.taps) rating->setRating(t);
        EXPECT_EQ(animator->history(), c.played);
        // startupRating doubles as the current rating: accepted taps overwrite it.
        EXPECT_EQ(rating->startupRating, c.final);
    }
}

}  // namespace
}  // namespace hm
