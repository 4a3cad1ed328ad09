// The interstitial-ad SDK. All calls return at once; loading happens in the background.
#pragma once

#include <memory>

namespace hm {

class InterstitialAdSdk {
public:
    virtual ~InterstitialAdSdk() = default;
    virtual void Initialize() = 0;
    virtual void PreloadInterstitial() = 0;
    virtual bool IsInterstitialPreloaded() = 0;
    virtual void ShowInterstitial() = 0;
};

namespace Ads {
// Replaces the SDK implementation (tests install a fake; the app keeps the default house ad).
void SetSdk(std::unique_ptr<InterstitialAdSdk> sdk);
InterstitialAdSdk& Sdk();
inline void Initialize() { Sdk().Initialize(); }
inline void PreloadInterstitial() { Sdk().PreloadInterstitial(); }
inline bool IsInterstitialPreloaded() { return Sdk().IsInterstitialPreloaded(); }
inline void ShowInterstitial() { Sdk().ShowInterstitial(); }
}  // namespace Ads

}  // namespace hm
