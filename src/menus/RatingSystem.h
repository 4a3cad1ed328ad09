// A five-star rating row. Tapping a star animates the row from the current rating to the tapped one;
// the rating lives only in this component.
#pragma once

#include <string>

#include "platform/object.h"
#include "platform/ui.h"

namespace hm {

class RatingSystem : public Component {
public:
    Animator* ratingAnimator = nullptr;
    int startupRating = 1;  // the current rating, 1 to 5

    void Start() override;
    // Bound to the five stars, which pass 1 to 5.
    void setRating(float btnRating);

    // The animator state that takes the row from rating `from` to rating `to` ("Rating3_f1"), or "" when
    // there is none (equal ratings, or either outside 1 to 5).
    static std::string StateName(int to, int from);
};

}  // namespace hm
