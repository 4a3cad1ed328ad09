#include "menus/SettingsPanelBuilder.h"

#include <string>
#include <vector>

#include "localisation/Dropdown_localise.h"
#include "localisation/LocalisedUIText.h"
#include "menus/Setting_script.h"
#include "platform/device.h"
#include "platform/scene.h"

namespace hm {

namespace {

constexpr Color kCaption{0.95f, 0.95f, 0.92f, 1.0f};
constexpr Color kWidget{0.20f, 0.27f, 0.36f, 1.0f};

GameObject* Placed(const std::string& name, GameObject* parent, Rect r) {
    GameObject* o = CreateObject(name, parent);
    o->SetRect(r.x, r.y, r.w, r.h);
    return o;
}

// A caption whose authored text is a key of the language tables.
void Caption(const std::string& name, GameObject* parent, Rect r, const std::string& key) {
    auto* t = Placed(name, parent, r)->AddComponent<Text>();
    t->text = key;
    t->fontSize = 26.0f;
    t->align = TextAlign::Left;
    t->color = kCaption;
    t->gameObject()->AddComponent<LocalisedUIText>();
}

Dropdown* MakeDropdown(const std::string& name, GameObject* parent, Rect r, std::vector<std::string> options) {
    GameObject* o = Placed(name, parent, r);
    // The value widget first: readers that take an object's first widget see its value, not the
    // background's fill.
    auto* d = o->AddComponent<Dropdown>();
    o->AddComponent<Image>()->color = kWidget;
    d->options = std::move(options);
    GameObject* label = Placed("Label", o, r);
    auto* caption = label->AddComponent<Text>();
    caption->fontSize = 26.0f;
    d->captionText = caption;
    d->SetValueWithoutNotify(0);
    d->RefreshShownValue();
    return d;
}

Slider* MakeSlider(const std::string& name, GameObject* parent, Rect r, float min, float max) {
    GameObject* o = Placed(name, parent, r);
    auto* s = o->AddComponent<Slider>();
    s->minValue = min;
    s->maxValue = max;
    s->SetValueWithoutNotify(min);
    return s;
}

}  // namespace

SettingsPanelParts BuildSettingsPanel(GameObject* parent, Rect area, bool withSoundToggle) {
    SettingsPanelParts p;
    p.root = Placed("SettingsPanel", parent, area);
    p.script = p.root->AddComponent<Setting_script>();
    Setting_script* s = p.script;

    const int rows = withSoundToggle ? 5 : 4;
    const float rowH = area.h / static_cast<float>(rows);
    const float captionW = area.w * 0.42f;
    const float widgetX = area.x + captionW + 16.0f;
    const float widgetW = area.w - captionW - 16.0f;
    int row = 0;
    auto rowRect = [&](float x, float w) {
        return Rect{x, area.y + static_cast<float>(row) * rowH + rowH * 0.15f, w, rowH * 0.7f};
    };

    Caption("QualityCaption", p.root, rowRect(area.x, captionW), "settings_quality");
    p.quality = MakeDropdown("QualityDropDown", p.root, rowRect(widgetX, widgetW), Device::qualityNames());
    p.quality->gameObject()->AddComponent<Dropdown_localise>();  // the level names are keys of the tables
    p.quality->onValueChanged.AddListener("Setting_script.SetQuality", [s](int i) { s->SetQuality(i); });
    ++row;

    Caption("FrameRateCaption", p.root, rowRect(area.x, captionW), "settings_frame_rate");
    p.frameRate = MakeDropdown("FrameRateDropDown", p.root, rowRect(widgetX, widgetW), {"15", "20", "30", "60"});
    p.frameRate->onValueChanged.AddListener("Setting_script.SetFrameRate", [s](int i) { s->SetFrameRate(i); });
    ++row;

    if (withSoundToggle) {
        Caption("SoundCaption", p.root, rowRect(area.x, captionW), "settings_sound");
        GameObject* o = Placed("SoundToggle", p.root, rowRect(widgetX, 100.0f));
        p.sound = o->AddComponent<Toggle>();
        o->AddComponent<Image>()->color = kWidget;
        p.sound->SetIsOnWithoutNotify(true);  // authored on: sound plays
        p.sound->onValueChanged.AddListener("Setting_script.mute", [s](bool) { s->mute(); });
        ++row;
    }

    Caption("SensitivityCaption", p.root, rowRect(area.x, captionW), "settings_sensitivity");
    p.sensitivity = MakeSlider("SensitivitySlider", p.root, rowRect(widgetX, widgetW), kSensitivityMin, kSensitivityMax);
    p.sensitivity->onValueChanged.AddListener("Setting_script.AdjustSliderSensitivity",
                                              [s](float) { s->AdjustSliderSensitivity(); });
    ++row;

    Caption("SmoothnessCaption", p.root, rowRect(area.x, captionW), "settings_smoothness");
    p.smoothness = MakeSlider("SmoothnessSlider", p.root, rowRect(widgetX, widgetW), kSmoothnessMin, kSmoothnessMax);
    p.smoothness->onValueChanged.AddListener("Setting_script.AdjustSliderSmoothness",
                                             [s](float) { s->AdjustSliderSmoothness(); });

    s->QualityDropDown = p.quality;
    s->FrameRateDropDown = p.frameRate;
    s->SensitivitySliderValue = p.sensitivity;
    s->SmoothnessSliderValue = p.smoothness;
    return p;
}

}  // namespace hm
