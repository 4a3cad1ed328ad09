#include "ads/DoubleRewardVideoAds.h"

namespace hm {

// No rewarded ads are offered: the button stays harmless.
void DoubleRewardVideoAds::Show2xRewardedAd() {}

}  // namespace hm
