// The level map's additions: the notice that says what unlocks a locked mission when it is tapped, and
// the total of stars earned in a world ("★ 12 / 150").
#pragma once

#include <cstdint>
#include <string>

#include "platform/object.h"
#include "platform/ui.h"

namespace hm {

// On a world panel (the object of its level grid): shows `notice` for a few seconds after a tap on a
// locked mission: "Complete Mission 6 to unlock".
class LockedMissionNotice : public Component {
public:
    static constexpr float kShownSeconds = 3.0f;
    Text* notice = nullptr;
    void Update() override;
    void Show(int missionNumber);
    // Sets the level grid's locked-tap hook to the notice on the grid's object.
    static void Install();

private:
    float left_ = 0.0f;
};

// A label showing the stars earned in `world` out of three per mission, kept up to date while shown.
class WorldStarsTotal : public Component {
public:
    int world = 1;
    void Start() override { Update(); }
    void Update() override;

private:
    // The line as last worked out, for the world and the store's change count then (counted again when
    // either moves).
    std::string shown_;
    std::uint64_t countedAt_ = 0;
    int countedWorld_ = 0;
};

}  // namespace hm
