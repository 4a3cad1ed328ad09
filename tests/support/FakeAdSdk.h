// A stand-in for the interstitial-ad service in tests: the test sets how long a preload takes (in
// seconds of the engine's real time, that is of stepped frames) and reads back what was asked of it.
#pragma once

#include <memory>

#include "platform/ads.h"
#include "platform/timing.h"

namespace hm::testing {

class FakeAdSdk final : public InterstitialAdSdk {
public:
    // Seconds from a preload until an ad is ready; negative: never ready (no network).
    double preloadSeconds = 0.5;

    int initializeCalls = 0;
    int preloadCalls = 0;
    int showCalls = 0;

    void Initialize() override { ++initializeCalls; }
    void PreloadInterstitial() override {
        ++preloadCalls;
        loading_ = true;
        started_ = Time::realtimeSinceStartup();
    }
    bool IsInterstitialPreloaded() override {
        return loading_ && preloadSeconds >= 0.0 && Time::realtimeSinceStartup() - started_ >= preloadSeconds - 1e-6;
    }
    void ShowInterstitial() override {
        ++showCalls;
        loading_ = false;
    }

    // Installs a fresh fake as the service and returns it (the service owns it).
    static FakeAdSdk* Install(double preloadSeconds) {
        auto fake = std::make_unique<FakeAdSdk>();
        fake->preloadSeconds = preloadSeconds;
        FakeAdSdk* raw = fake.get();
        Ads::SetSdk(std::move(fake));
        return raw;
    }

private:
    bool loading_ = false;
    double started_ = 0.0;
};

}  // namespace hm::testing
