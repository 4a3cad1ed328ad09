// A bar and a percentage label that advance with game time, towards 100 or towards a set value.
#pragma once

#include "platform/object.h"

namespace hm {

class ProgressBar : public Component {
public:
    GameObject* loadingBar = nullptr;   // carries the Image whose fill shows the progress
    GameObject* textPercent = nullptr;  // carries the Text of the percentage
    bool isOn = false;
    bool restart = false;
    float currentPercent = 0.0f;
    int speed = 0;  // percent per second of game time
    bool enableSpecified = false;
    bool enableLoop = false;
    float specifiedValue = 0.0f;

    void Update() override;
    // One step of the bar by `delta` seconds (the frame's game time in Update).
    void Advance(float delta);
};

}  // namespace hm
