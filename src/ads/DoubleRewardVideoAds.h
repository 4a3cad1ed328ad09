// Rewarded-ad placement without behaviour: no reward is ever granted.
#pragma once

#include "platform/object.h"

namespace hm {

class DoubleRewardVideoAds : public Component {
public:
    void Show2xRewardedAd();
};

}  // namespace hm
