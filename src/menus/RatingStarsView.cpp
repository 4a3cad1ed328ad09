/*
 * Polls the animator's state name and turns it into a moving star count. A new, readable state
 * sets the starting count and the target; Update then moves the count towards the target in real
 * time and redraws the five images from it.
 */
#include "menus/RatingStarsView.h"

#include <cmath>

#include "platform/timing.h"

namespace hm {

namespace {
constexpr Color kFilled{0.96f, 0.74f, 0.20f, 1.0f};
constexpr Color kEmpty{0.30f, 0.33f, 0.40f, 1.0f};
}  // namespace

bool RatingStarsView::ParseState(const std::string& state, int& to, int& from) {
    // "Rating" + digit + "_f" + digit
    if (state.size() != 10 || state.compare(0, 6, "Rating") != 0 || state.compare(7, 2, "_f") != 0) return false;
    const char n = state[6], m = state[9];
    // Limits both digits to 1 to 5: "Rating3_f1" gives to 3 and from 1, while "Rating6_f1" is
    // refused.
    if (n < '1' || n > '5' || m < '1' || m > '5') return false;
    to = n - '0';
    from = m - '0';
    return true;
}

void RatingStarsView::Update() {
    if (!animator) return;
    const std::string& state = animator->currentState();
    if (state != seenState_) {
        // Remembered even if the name does not parse; the old target then stays in force.
        seenState_ = state;
        int to = 0, from = 0;
        if (ParseState(state, to, from)) {
            // The start-up display ("Rating1_f5", "Rating<n>_f1") animates from the empty row.
            shown_ = animator->history().size() <= 1 ? 0.0f : static_cast<float>(from);
            target_ = to;
        }
    }
    // At 0.06 seconds per star, a 0.03 second frame moves half a star. Without a positive step
    // time, 5 covers the whole row in one frame.
    const float step = stepSeconds > 0.0f ? Time::unscaledDeltaTime() / stepSeconds : 5.0f;
    if (shown_ < static_cast<float>(target_)) shown_ = std::fmin(shown_ + step, static_cast<float>(target_));
    if (shown_ > static_cast<float>(target_)) shown_ = std::fmax(shown_ - step, static_cast<float>(target_));
    for (int i = 0; i < 5; ++i) {
        Image* img = stars[static_cast<std::size_t>(i)];
        if (!img) continue;
        // A star lights once the count passes its middle: 2.5 shows two stars, 2.6 shows three.
        const bool filled = static_cast<float>(i) < shown_ - 0.5f;
        img->sprite = filled ? "star" : "star_empty";
        img->color = filled ? kFilled : kEmpty;
    }
}

}  // namespace hm
