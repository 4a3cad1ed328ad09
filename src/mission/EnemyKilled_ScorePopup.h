// A kill (or head-shot) pop-up: shown, it drifts upwards and, destroyTime seconds later, goes back to
// where it started and hides.
#pragma once

#include "platform/math.h"
#include "platform/object.h"
#include "platform/timing.h"

namespace hm {

class EnemyKilled_ScorePopup : public Component {
public:
    GameObject* popUPpanal = nullptr;
    float destroyTime = 5.0f;
    int speed = 90;
    Vec3 startpoint;

    void Start() override;
    void Update() override;
    Task WaitndDestroy();
};

}  // namespace hm
