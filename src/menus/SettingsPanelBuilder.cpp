#include "menus/SettingsPanelBuilder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "localisation/Dropdown_localise.h"
#include "localisation/LocalisedUIText.h"
#include "menus/ClickSound.h"
#include "menus/ControlsSettings.h"
#include "menus/PlayerSettings.h"
#include "menus/Setting_script.h"
#include "menus/SettingsTabs.h"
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
Text* Caption(const std::string& name, GameObject* parent, Rect r, const std::string& key, float size = 26.0f,
              TextAlign align = TextAlign::Left) {
    auto* t = Placed(name, parent, r)->AddComponent<Text>();
    t->text = key;
    t->fontSize = size;
    t->align = align;
    t->color = kCaption;
    t->gameObject()->AddComponent<LocalisedUIText>();
    return t;
}

// A button with a caption label "Text" and a click sound.
Button* MakeButton(const std::string& name, GameObject* parent, Rect r, const std::string& caption, float size) {
    GameObject* o = Placed(name, parent, r);
    o->AddComponent<Image>()->color = kWidget;
    auto* b = o->AddComponent<Button>();
    b->normalColor = kWidget;
    auto* t = Placed("Text", o, r)->AddComponent<Text>();
    t->text = caption;
    t->fontSize = size;
    t->color = kCaption;
    o->AddComponent<ClickSound>();
    return b;
}

Toggle* MakeToggle(const std::string& name, GameObject* parent, Rect r) {
    GameObject* o = Placed(name, parent, r);
    auto* t = o->AddComponent<Toggle>();
    o->AddComponent<Image>()->color = kWidget;
    return t;
}

Dropdown* MakeDropdown(const std::string& name, GameObject* parent, Rect r, std::vector<std::string> options,
                       float size = 26.0f) {
    GameObject* o = Placed(name, parent, r);
    // The value widget first: readers that take an object's first widget see its value, not the
    // background's fill.
    auto* d = o->AddComponent<Dropdown>();
    o->AddComponent<Image>()->color = kWidget;
    d->options = std::move(options);
    GameObject* label = Placed("Label", o, r);
    auto* caption = label->AddComponent<Text>();
    caption->fontSize = size;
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

// The "Controls and display" tab inside `area`: sound and display on the left, the keys on the right,
// a line for the key settings' messages below.
ControlsSettings* BuildControlsTab(GameObject* parent, Rect area) {
    GameObject* tab = Placed("ControlsPanel", parent, area);
    auto* c = tab->AddComponent<ControlsSettings>();

    const float messageH = std::min(30.0f, area.h * 0.09f);
    const float bodyH = area.h - messageH;
    const float leftW = area.w * 0.53f;
    const float gap = area.w * 0.03f;

    // Sound and display.
    const int leftRows = 8;
    const float rowH = bodyH / static_cast<float>(leftRows);
    const float size = std::min(22.0f, rowH * 0.5f);
    const float captionW = leftW * 0.5f;
    const float widgetX = area.x + captionW + 8.0f;
    const float widgetW = leftW - captionW - 8.0f;
    int row = 0;
    auto at = [&](float x, float w) {
        return Rect{x, area.y + static_cast<float>(row) * rowH + rowH * 0.15f, w, rowH * 0.7f};
    };
    auto slider = [&](const std::string& name, const std::string& key, float min, float max, auto method) {
        Caption(name + "Caption", tab, at(area.x, captionW), key, size);
        Slider* sl = MakeSlider(name + "Slider", tab, at(widgetX, widgetW), min, max);
        sl->onValueChanged.AddListener("ControlsSettings.Set" + name, [c, method](float) { (c->*method)(); });
        ++row;
        return sl;
    };
    auto toggle = [&](const std::string& name, const std::string& key, auto method) {
        Caption(name + "Caption", tab, at(area.x, captionW), key, size);
        Toggle* t = MakeToggle(name + "Toggle", tab, at(widgetX, rowH * 0.7f));
        t->onValueChanged.AddListener("ControlsSettings.Set" + name, [c, method](bool) { (c->*method)(); });
        ++row;
        return t;
    };
    c->masterVolume = slider("MasterVolume", "settings_master_volume", 0.0f, 1.0f, &ControlsSettings::SetMasterVolume);
    c->musicVolume = slider("MusicVolume", "settings_music_volume", 0.0f, 1.0f, &ControlsSettings::SetMusicVolume);
    c->effectsVolume =
        slider("EffectsVolume", "settings_effects_volume", 0.0f, 1.0f, &ControlsSettings::SetEffectsVolume);
    c->invertY = toggle("InvertY", "settings_invert_y", &ControlsSettings::SetInvertY);
    c->fieldOfView = slider("FieldOfView", "settings_field_of_view", PlayerSettings::kMinFieldOfView,
                            PlayerSettings::kMaxFieldOfView, &ControlsSettings::SetFieldOfView);
    c->mouseSmoothing = toggle("MouseSmoothing", "settings_mouse_smoothing", &ControlsSettings::SetMouseSmoothing);
    c->fullscreen = toggle("Fullscreen", "settings_fullscreen", &ControlsSettings::SetFullscreen);

    Caption("LanguageCaption", tab, at(area.x, captionW), "settings_language", size);
    std::vector<std::string> languages{"settings_language_device"};
    for (SystemLanguage l : ControlsSettings::Languages())
        languages.push_back(std::string("language_") + SystemLanguageName(l));
    c->language = MakeDropdown("LanguageDropDown", tab, at(widgetX, widgetW), std::move(languages), size * 0.75f);
    c->language->gameObject()->AddComponent<Dropdown_localise>();
    c->language->onValueChanged.AddListener("ControlsSettings.SetLanguage", [c](int i) { c->SetLanguage(i); });

    // The keys.
    GameObject* keys = Placed("Keys", tab, Rect{area.x + leftW + gap, area.y, area.w - leftW - gap, bodyH});
    const Rect k = keys->rect;
    const float keyRowH = bodyH / static_cast<float>(ControlBindings::kActions.size());
    const float keySize = std::min(20.0f, keyRowH * 0.58f);
    const float keyCaptionW = k.w * 0.6f;
    for (std::size_t i = 0; i < ControlBindings::kActions.size(); ++i) {
        const ControlBindings::Action& action = ControlBindings::kActions[i];
        const float y = k.y + static_cast<float>(i) * keyRowH;
        const std::string name = action.name;
        Caption(name + "Caption", keys, Rect{k.x, y, keyCaptionW, keyRowH}, action.captionKey, keySize);
        Button* b = MakeButton(name + "Key", keys, Rect{k.x + keyCaptionW, y + keyRowH * 0.1f, k.w - keyCaptionW,
                                                        keyRowH * 0.8f},
                               action.defaultKey, keySize);
        b->onClick.AddListener("ControlsSettings.Rebind(" + name + ")", [c, name] { c->Rebind(name); });
        c->keys.push_back({&action, b->gameObject()->FindChild("Text")->GetComponent<Text>()});
    }
    auto* message = Placed("KeyMessage", tab, Rect{area.x, area.y + bodyH, area.w, messageH})->AddComponent<Text>();
    message->fontSize = std::min(20.0f, messageH * 0.7f);
    message->color = Color{0.98f, 0.72f, 0.30f, 1.0f};
    c->message = message;
    return c;
}

}  // namespace

SettingsPanelParts BuildSettingsPanel(GameObject* parent, Rect area, bool withSoundToggle) {
    SettingsPanelParts p;
    p.root = Placed("SettingsPanel", parent, area);
    p.script = p.root->AddComponent<Setting_script>();
    Setting_script* s = p.script;

    // The tab strip over both tabs.
    const float tabH = std::min(44.0f, area.h * 0.11f);
    const float tabSize = std::min(22.0f, tabH * 0.52f);
    auto* tabs = p.root->AddComponent<SettingsTabs>();
    tabs->gameTab = MakeButton("GameTabButton", p.root, Rect{area.x, area.y, area.w * 0.4f - 6.0f, tabH}, "settings_tab_game",
                               tabSize);
    tabs->controlsTab = MakeButton("ControlsTabButton", p.root, Rect{area.x + area.w * 0.4f, area.y, area.w * 0.6f, tabH},
                                   "settings_tab_controls", tabSize);
    for (Button* b : {tabs->gameTab, tabs->controlsTab}) b->gameObject()->FindChild("Text")->AddComponent<LocalisedUIText>();
    tabs->gameTab->onClick.AddListener("SettingsTabs.ShowGame", [tabs] { tabs->ShowGame(); });
    tabs->controlsTab->onClick.AddListener("SettingsTabs.ShowControls", [tabs] { tabs->ShowControls(); });
    const Rect body{area.x, area.y + tabH + 10.0f, area.w, area.h - tabH - 10.0f};

    const int rows = withSoundToggle ? 5 : 4;
    const float rowH = body.h / static_cast<float>(rows);
    const float captionW = body.w * 0.42f;
    const float widgetX = body.x + captionW + 16.0f;
    const float widgetW = body.w - captionW - 16.0f;
    int row = 0;
    auto rowRect = [&](float x, float w) {
        return Rect{x, body.y + static_cast<float>(row) * rowH + rowH * 0.15f, w, rowH * 0.7f};
    };
    const float size = std::min(26.0f, rowH * 0.45f);

    Caption("QualityCaption", p.root, rowRect(body.x, captionW), "settings_quality", size);
    p.quality = MakeDropdown("QualityDropDown", p.root, rowRect(widgetX, widgetW), Device::qualityNames(), size);
    p.quality->gameObject()->AddComponent<Dropdown_localise>();  // the level names are keys of the tables
    p.quality->onValueChanged.AddListener("Setting_script.SetQuality", [s](int i) { s->SetQuality(i); });
    ++row;

    Caption("FrameRateCaption", p.root, rowRect(body.x, captionW), "settings_frame_rate", size);
    p.frameRate = MakeDropdown("FrameRateDropDown", p.root, rowRect(widgetX, widgetW), {"15", "20", "30", "60"}, size);
    p.frameRate->onValueChanged.AddListener("Setting_script.SetFrameRate", [s](int i) { s->SetFrameRate(i); });
    ++row;

    if (withSoundToggle) {
        Caption("SoundCaption", p.root, rowRect(body.x, captionW), "settings_sound", size);
        p.sound = MakeToggle("SoundToggle", p.root, rowRect(widgetX, 100.0f));
        p.sound->SetIsOnWithoutNotify(true);  // authored on: sound plays
        p.sound->onValueChanged.AddListener("Setting_script.mute", [s](bool) { s->mute(); });
        ++row;
    }

    Caption("SensitivityCaption", p.root, rowRect(body.x, captionW), "settings_sensitivity", size);
    p.sensitivity = MakeSlider("SensitivitySlider", p.root, rowRect(widgetX, widgetW), kSensitivityMin, kSensitivityMax);
    p.sensitivity->onValueChanged.AddListener("Setting_script.AdjustSliderSensitivity",
                                              [s](float) { s->AdjustSliderSensitivity(); });
    ++row;

    Caption("SmoothnessCaption", p.root, rowRect(body.x, captionW), "settings_smoothness", size);
    p.smoothness = MakeSlider("SmoothnessSlider", p.root, rowRect(widgetX, widgetW), kSmoothnessMin, kSmoothnessMax);
    p.smoothness->onValueChanged.AddListener("Setting_script.AdjustSliderSmoothness",
                                             [s](float) { s->AdjustSliderSmoothness(); });

    s->QualityDropDown = p.quality;
    s->FrameRateDropDown = p.frameRate;
    s->SensitivitySliderValue = p.sensitivity;
    s->SmoothnessSliderValue = p.smoothness;

    // Every object of the game tab so far (the tab buttons aside) belongs to it.
    for (GameObject* o : p.root->children())
        if (o != tabs->gameTab->gameObject() && o != tabs->controlsTab->gameObject()) tabs->gameWidgets.push_back(o);
    p.controls = BuildControlsTab(p.root, body);
    tabs->controls = p.controls->gameObject();
    tabs->ShowGame();
    p.tabs = tabs;
    return p;
}

}  // namespace hm
