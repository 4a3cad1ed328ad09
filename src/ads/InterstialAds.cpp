#include "ads/InterstialAds.h"

namespace hm {

// The interstitial is shown by LevelMenuAdScript; this placement does nothing.
void InterstialAds::Start() {}
void InterstialAds::LoadInterstitialAd() {}
void InterstialAds::ShowInterstitialAd() {}

}  // namespace hm
