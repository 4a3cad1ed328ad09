// The star row's look: follows the rating animator's state ("Rating<n>_f<m>") by filling the stars one
// by one from m to n. The row is not part of the rating's logic; it only draws what the animator plays.
#pragma once

#include <array>
#include <string>

#include "platform/object.h"
#include "platform/ui.h"

namespace hm {

class RatingStarsView : public Component {
public:
    Animator* animator = nullptr;
    std::array<Image*, 5> stars{};
    float stepSeconds = 0.06f;  // real time per star while the row fills or empties

    void Update() override;

    // The ratings a state name goes from and to ("Rating3_f1": from 1 to 3); false for other names.
    static bool ParseState(const std::string& state, int& to, int& from);

private:
    std::string seenState_;
    float shown_ = 0.0f;  // stars currently filled (fractional while animating)
    int target_ = 0;
};

}  // namespace hm
