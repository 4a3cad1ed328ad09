/*
 * Swaps the two tabs through one private Show, whose flag turns one set of widgets on and the
 * other off and colours both tab buttons to match.
 */
#include "menus/SettingsTabs.h"

namespace hm {

namespace {
constexpr Color kChosen{0.93f, 0.62f, 0.16f, 1.0f};
constexpr Color kOther{0.20f, 0.27f, 0.36f, 1.0f};

void Tint(Button* tab, bool chosen) {
    if (!tab) return;
    tab->normalColor = chosen ? kChosen : kOther;
    // Keeps the image, where there is one, in step with the button's normal colour.
    if (auto* img = tab->gameObject()->GetComponent<Image>()) img->color = tab->normalColor;
}
}  // namespace

void SettingsTabs::ShowGame() { Show(false); }

void SettingsTabs::ShowControls() { Show(true); }

void SettingsTabs::Show(bool controlsShown) {
    for (GameObject* o : gameWidgets) o->SetActive(!controlsShown);
    if (controls) controls->SetActive(controlsShown);
    Tint(gameTab, !controlsShown);
    Tint(controlsTab, controlsShown);
}

}  // namespace hm
