// The level map's interstitial: initialises the ad service and preloads an ad when the scene starts,
// then tries once, 1 s of game time after the first frame, to show it.
#pragma once

#include "platform/object.h"
#include "platform/timing.h"

namespace hm {

class LevelMenuAdScript : public Component {
public:
    void Start() override;
    void Update() override;
    void showQuorvaneVideoAd();

    bool shownOnce() const { return hasShownAdOneTime; }

private:
    Task Co_showAfterDelay();
    bool hasShownAdOneTime = false;
};

}  // namespace hm
