// Authoring helpers shared by the menu scenes: localised labels and buttons (the authored text is the
// key of the language tables), click sounds, and handler binding.
#pragma once

#include <string>
#include <utility>

#include "localisation/LocalisedUIText.h"
#include "menus/ClickSound.h"
#include "menus/PanelSwitch.h"
#include "scenes/SceneKit.h"

namespace hm::menuscenes {

namespace kit = hm::scenekit;

// A label whose authored text is a key of the language tables.
inline Text* LocLabel(const std::string& name, GameObject* parent, const RectAnchors& at, const std::string& key,
                      float size = 28.0f, TextAlign align = TextAlign::Center,
                      Color color = kit::colors::kText) {
    Text* t = kit::Label(name, parent, at, key, size, align, color);
    t->gameObject()->AddComponent<LocalisedUIText>();
    return t;
}

// Gives a button its click sound.
inline Button* Clicky(Button* b) {
    b->gameObject()->AddComponent<ClickSound>();
    return b;
}

// A menu button with a localised caption and a click sound.
inline Button* LocButton(const std::string& name, GameObject* parent, const RectAnchors& at, const std::string& key,
                         Color color = kit::colors::kButton, float fontSize = 28.0f) {
    Button* b = kit::MakeButton(name, parent, at, key, color, fontSize);
    if (GameObject* caption = b->gameObject()->FindChild("Text")) caption->AddComponent<LocalisedUIText>();
    return Clicky(b);
}

// A button whose caption is not a word (a number, a symbol, a star).
inline Button* PlainButton(const std::string& name, GameObject* parent, const RectAnchors& at, std::string caption,
                           Color color = kit::colors::kButton, float fontSize = 28.0f) {
    return Clicky(kit::MakeButton(name, parent, at, std::move(caption), color, fontSize));
}

using kit::Bind;

// A PanelSwitch on the button's object aimed at `target`, its `action` (HM_METHOD(PanelSwitch, Hide)) bound
// to the button.
inline PanelSwitch* SwitchButton(Button* b, GameObject* target, handlers::Method<PanelSwitch> action) {
    auto* ps = b->gameObject()->AddComponent<PanelSwitch>();
    ps->target = target;
    Bind(b, action.On(ps));
    return ps;
}

// The menus' top bar is this high; the screens under it hang from it.
inline constexpr float kTopBarHeight = 84.0f;

// The coin and the money at the right end of a top bar; returns the money label.
inline Text* MoneyReadout(GameObject* bar) {
    kit::Panel("Coin", bar, layout::At(layout::kTopRight, -208, 26, 32, 32), kit::colors::kAccent);
    return kit::Label("MoneyText", bar, layout::At(layout::kTopRight, -20, 18, 180, 48), "0", 32.0f, TextAlign::Left);
}

// The one background-music object; every menu scene carries a copy and only the first one lives on.
GameObject* MusicObject();

// Decorative frame: a thin accent strip along the top edge of a panel.
inline void AccentStrip(GameObject* panel, float height = 4.0f, Color color = kit::colors::kAccent) {
    kit::Panel("Accent", panel, layout::StretchX(0, 0, height), color);
}

}  // namespace hm::menuscenes
