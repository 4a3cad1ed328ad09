/*
 * Advances the percentage, wraps it when due, and only then writes the image and label, so both
 * show the wrapped value.
 */
#include "mission/ProgressBar.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/timing.h"
#include "platform/ui.h"

namespace hm {

void ProgressBar::Update() { Advance(Time::deltaTime()); }

void ProgressBar::Advance(float delta) {
    float p = currentPercent;
    bool skipWrap = false;
    if (!(p > 100.0f) && isOn && !enableSpecified) p += delta * static_cast<float>(speed);
    if (!(p > 100.0f) && isOn && enableSpecified) {
        if (!(p > specifiedValue)) p += delta * static_cast<float>(speed);
        // Without looping the bar rests just past its target: 49 plus a step of 2 stays at 51 for
        // a target of 50.
        if (enableLoop && p >= specifiedValue) {
            p = 0.0f;
            skipWrap = true;
        }
    }
    if (!skipWrap && (p == 100.0f || (p > 100.0f && restart))) p = 0.0f;

    currentPercent = p;
    if (loadingBar)
        if (auto* image = loadingBar->GetComponent<Image>()) image->fillAmount = p / 100.0f;
    if (textPercent) {
        if (auto* label = textPercent->GetComponent<Text>()) {
            char buf[64];
            // Truncated first, so 99.9 reads 99% and not 100%.
            std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(std::trunc(p)));
            label->text = std::string(buf) + "%";
        }
    }
}

}  // namespace hm
