// The won menu's stars: how many stars the win earned and the time left the next star needs, by the
// mission's rule (3 stars at 80 x timeMultiplier seconds left or more, 2 at 40 x, else 1). It watches the
// mission controller every frame, after the controller's own frame, and takes the time left in the frame
// the mission is won, as the controller's stars do.
#pragma once

#include <optional>
#include <string>

#include "platform/object.h"
#include "platform/ui.h"

namespace hm {

class LevelManager;

class WonMenuStars : public Component {
public:
    LevelManager* manager = nullptr;
    Text* stars = nullptr;     // three star signs, the earned ones filled
    Text* nextStar = nullptr;  // the time left the next star needs, or that all three are earned

    void Update() override;

    static int StarsFor(float timeLeft, float timeMultiplier);
    // The time left the star after `stars` asks for, or nothing after three.
    static std::optional<float> NextStarTimeLeft(int stars, float timeMultiplier);
    // "2:40": whole minutes and two-digit seconds.
    static std::string Clock(float seconds);

    bool shown() const { return won_; }

private:
    bool won_ = false;
};

// Adds the star line to the won menu's panel (between its result rows and its buttons).
WonMenuStars* BuildWonMenuStars(GameObject* wonPanel, LevelManager* manager);

}  // namespace hm
