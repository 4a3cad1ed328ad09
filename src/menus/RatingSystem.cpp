#include "menus/RatingSystem.h"

namespace hm {

namespace {
bool ValidRating(int r) { return r >= 1 && r <= 5; }
}  // namespace

std::string RatingSystem::StateName(int to, int from) {
    if (!ValidRating(to) || !ValidRating(from) || to == from) return {};
    return "Rating" + std::to_string(to) + "_f" + std::to_string(from);
}

void RatingSystem::Start() {
    // The start-up display: rating 1 reuses the animation from five stars down to one, the others the
    // animation up from one star.
    if (startupRating == 1) ratingAnimator->Play("Rating1_f5");
    else if (ValidRating(startupRating)) ratingAnimator->Play(StateName(startupRating, 1));
}

void RatingSystem::setRating(float btnRating) {
    int n = 0;
    for (int star = 1; star <= 5; ++star)
        if (btnRating == static_cast<float>(star)) n = star;
    if (n == 0) return;
    const std::string state = StateName(n, startupRating);
    if (state.empty()) return;  // current rating out of range, or the same star again
    ratingAnimator->Play(state);
    startupRating = n;
}

}  // namespace hm
