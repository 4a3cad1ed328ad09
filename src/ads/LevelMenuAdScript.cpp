/*
 * Preloads an interstitial at start, then lets a one-second coroutine pass before checking that it
 * is ready and showing it.
 */
#include "ads/LevelMenuAdScript.h"

#include "platform/ads.h"
#include "platform/log.h"

namespace hm {

void LevelMenuAdScript::Start() {
    Ads::Initialize();
    Ads::PreloadInterstitial();
}

void LevelMenuAdScript::Update() {
    if (!hasShownAdOneTime) {
        // Never reset here, so later frames start no second coroutine, even if no ad was ready.
        hasShownAdOneTime = true;
        StartCoroutine(Co_showAfterDelay());
    }
}

Task LevelMenuAdScript::Co_showAfterDelay() {
    co_await WaitForSeconds{1.0f};
    showQuorvaneVideoAd();
}

void LevelMenuAdScript::showQuorvaneVideoAd() {
    if (!Ads::IsInterstitialPreloaded()) return;  // not ready: skipped for this visit
    Ads::ShowInterstitial();
    Log::Info("SHOW Quorvane Video Ad");
}

}  // namespace hm
