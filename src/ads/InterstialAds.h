// Ad placement without behaviour: scenes may carry it and buttons may call it.
#pragma once

#include "platform/object.h"

namespace hm {

class InterstialAds : public Component {
public:
    void Start() override;
    void LoadInterstitialAd();
    void ShowInterstitialAd();
};

}  // namespace hm
