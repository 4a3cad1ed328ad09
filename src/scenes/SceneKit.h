// Small helpers for authoring scenes in code: panels, labels, buttons and value widgets, each placed
// relative to its parent with anchors, and the binding of a handler (HM_HANDLER, platform/ui.h) to a button.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/layout.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace hm::scenekit {

// Palette shared by the scenes so that every screen reads as one game.
namespace colors {
inline constexpr Color kScrim{0.02f, 0.03f, 0.05f, 0.78f};
inline constexpr Color kPanel{0.09f, 0.11f, 0.15f, 0.94f};
inline constexpr Color kPanelLight{0.16f, 0.19f, 0.25f, 0.96f};
inline constexpr Color kButton{0.20f, 0.27f, 0.36f, 1.0f};
inline constexpr Color kAccent{0.93f, 0.62f, 0.16f, 1.0f};
inline constexpr Color kDanger{0.72f, 0.18f, 0.16f, 1.0f};
inline constexpr Color kGood{0.25f, 0.62f, 0.32f, 1.0f};
inline constexpr Color kText{0.95f, 0.95f, 0.92f, 1.0f};
inline constexpr Color kTextDim{0.70f, 0.73f, 0.78f, 1.0f};
}  // namespace colors

// Every helper places its object relative to its parent (platform/layout.h: At, Stretch, StretchX, ...).

// An object with a rect and a background image (a "panel"). `shown` sets its own active flag.
inline GameObject* Panel(const std::string& name, GameObject* parent, const RectAnchors& at,
                         Color color = colors::kPanel, bool shown = true) {
    GameObject* o = CreateObject(name, parent);
    o->SetAnchors(at);
    auto* img = o->AddComponent<Image>();
    img->color = color;
    o->SetActive(shown);
    return o;
}

// An object with a rect and no background (a grouping container); by default it covers its parent.
inline GameObject* Group(const std::string& name, GameObject* parent, const RectAnchors& at = layout::Stretch(),
                         bool shown = true) {
    GameObject* o = CreateObject(name, parent);
    o->SetAnchors(at);
    o->SetActive(shown);
    return o;
}

inline Text* Label(const std::string& name, GameObject* parent, const RectAnchors& at, std::string text,
                   float size = 28.0f, TextAlign align = TextAlign::Center, Color color = colors::kText) {
    GameObject* o = CreateObject(name, parent);
    o->SetAnchors(at);
    auto* t = o->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->align = align;
    t->color = color;
    return t;
}

// A button: an image background, a Button and a child label named "Text" over the whole button.
inline Button* MakeButton(const std::string& name, GameObject* parent, const RectAnchors& at, std::string caption,
                          Color color = colors::kButton, float fontSize = 28.0f) {
    GameObject* o = CreateObject(name, parent);
    o->SetAnchors(at);
    auto* img = o->AddComponent<Image>();
    img->color = color;
    auto* b = o->AddComponent<Button>();
    b->normalColor = color;
    if (!caption.empty()) Label("Text", o, layout::Stretch(), std::move(caption), fontSize);
    return b;
}

// Binds the handler to the button's click event.
inline void Bind(Button* b, Handler handler) { b->onClick.AddListener(std::move(handler)); }

// The value widgets come before their background image: readers that take an object's first widget see
// its value, not the background's fill.
inline Toggle* MakeToggle(const std::string& name, GameObject* parent, const RectAnchors& at, bool on) {
    GameObject* o = CreateObject(name, parent);
    o->SetAnchors(at);
    auto* t = o->AddComponent<Toggle>();
    o->AddComponent<Image>()->color = colors::kButton;
    t->SetIsOnWithoutNotify(on);
    return t;
}

// A drop-down with its caption label "Label" over the whole widget.
inline Dropdown* MakeDropdown(const std::string& name, GameObject* parent, const RectAnchors& at,
                              std::vector<std::string> options, int value, float fontSize = 26.0f) {
    GameObject* o = CreateObject(name, parent);
    o->SetAnchors(at);
    auto* d = o->AddComponent<Dropdown>();
    o->AddComponent<Image>()->color = colors::kButton;
    d->options = std::move(options);
    d->captionText = Label("Label", o, layout::Stretch(), "", fontSize);
    d->SetValueWithoutNotify(value);
    d->RefreshShownValue();
    return d;
}

inline Slider* MakeSlider(const std::string& name, GameObject* parent, const RectAnchors& at, float min, float max,
                          float value) {
    GameObject* o = CreateObject(name, parent);
    o->SetAnchors(at);
    auto* s = o->AddComponent<Slider>();
    s->minValue = min;
    s->maxValue = max;
    s->SetValueWithoutNotify(value);
    return s;
}

}  // namespace hm::scenekit
