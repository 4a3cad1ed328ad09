/*
 * Builds the settings panel in code and wires its widgets to the components that handle them.
 * BuildSettingsPanel lays out the tab strip and the game tab's rows, hands the widgets to
 * Setting_script, and records the game tab's objects before BuildControlsTab adds the second tab.
 * Both tabs place rows with a running counter that must be advanced after each row, and sizes are
 * worked out once from the parent's rect. The caller gets the pieces back in SettingsPanelParts.
 */
#include "menus/SettingsPanelBuilder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "localisation/Dropdown_localise.h"
#include "menus/ControlsSettings.h"
#include "menus/PlayerSettings.h"
#include "menus/Setting_script.h"
#include "menus/SettingsTabs.h"
#include "platform/device.h"
#include "platform/layout.h"
#include "scenes/MenuWidgets.h"

namespace hm {

namespace {

namespace kit = hm::scenekit;
using menuscenes::LocLabel;
using menuscenes::PlainButton;
using namespace layout;

// A rect at (x, y) from the parent's top left corner: the panel keeps the size it was built at.
RectAnchors Local(Rect r) { return At(kTopLeft, r.x, r.y, r.w, r.h); }

// A caption whose authored text is a key of the language tables.
Text* Caption(const std::string& name, GameObject* parent, Rect r, const std::string& key, float size) {
    return LocLabel(name, parent, Local(r), key, size, TextAlign::Left);
}

// The "Controls and display" tab over `tab`'s rect: sound and display on the left, the keys on the right,
// a line for the key settings' messages below.
ControlsSettings* BuildControlsTab(GameObject* tab) {
    auto* c = tab->AddComponent<ControlsSettings>();
    const Rect area{0, 0, tab->rect.w, tab->rect.h};

    // The message line takes 9% of the height, up to 30: a tab 300 high gives it 27, one 400 high
    // gives it 30.
    const float messageH = std::min(30.0f, area.h * 0.09f);
    const float bodyH = area.h - messageH;
    // For a width of 1000 the left column gets 530, the gap 30 and the keys the remaining 440.
    const float leftW = area.w * 0.53f;
    const float gap = area.w * 0.03f;

    // Sound and display.
    const int leftRows = 8;
    // The row count above must match the rows built below: five sliders and dropdowns together
    // with three toggles. One more row without raising it would run into the message line.
    const float rowH = bodyH / static_cast<float>(leftRows);
    const float size = std::min(22.0f, rowH * 0.5f);
    const float captionW = leftW * 0.5f;
    const float widgetX = captionW + 8.0f;
    // Takes off the same 8 that widgetX adds, so widgets end exactly at the column's right edge.
    const float widgetW = leftW - captionW - 8.0f;
    int row = 0;
    // Captures row by reference, so the same call yields the next line once row has moved on. The
    // widget fills the middle 70% of its row: with rows 40 high, row 2 starts at 86 and is 28
    // high.
    auto at = [&](float x, float w) { return Rect{x, static_cast<float>(row) * rowH + rowH * 0.15f, w, rowH * 0.7f}; };
    auto slider = [&](const std::string& name, const std::string& key, float min, float max,
                      handlers::Method<ControlsSettings> set) {
        Caption(name + "Caption", tab, at(0, captionW), key, size);
        Slider* sl = kit::MakeSlider(name + "Slider", tab, Local(at(widgetX, widgetW)), min, max, min);
        // Added after the slider has its first value, so building the slider does not run the
        // setter and store the minimum.
        sl->onValueChanged.AddListener(set.On(c));
        ++row;
        return sl;
    };
    auto toggle = [&](const std::string& name, const std::string& key, handlers::Method<ControlsSettings> set) {
        // Uses the row before the increment below, as does the toggle beside it.
        Caption(name + "Caption", tab, at(0, captionW), key, size);
        // Authored on, as a new toggle is; the tab shows the stored setting once it starts.
        Toggle* t = kit::MakeToggle(name + "Toggle", tab, Local(at(widgetX, rowH * 0.7f)), true);
        t->onValueChanged.AddListener(set.On(c));
        ++row;
        return t;
    };
    c->masterVolume =
        slider("MasterVolume", "settings_master_volume", 0.0f, 1.0f, HM_METHOD(ControlsSettings, SetMasterVolume));
    c->musicVolume =
        slider("MusicVolume", "settings_music_volume", 0.0f, 1.0f, HM_METHOD(ControlsSettings, SetMusicVolume));
    c->effectsVolume =
        slider("EffectsVolume", "settings_effects_volume", 0.0f, 1.0f, HM_METHOD(ControlsSettings, SetEffectsVolume));
    c->invertY = toggle("InvertY", "settings_invert_y", HM_METHOD(ControlsSettings, SetInvertY));
    // Shares its limits with the clamp in PlayerSettings::FieldOfView, so the slider can show
    // whatever that returns.
    c->fieldOfView = slider("FieldOfView", "settings_field_of_view", PlayerSettings::kMinFieldOfView,
                            PlayerSettings::kMaxFieldOfView, HM_METHOD(ControlsSettings, SetFieldOfView));
    c->mouseSmoothing =
        toggle("MouseSmoothing", "settings_mouse_smoothing", HM_METHOD(ControlsSettings, SetMouseSmoothing));
    c->fullscreen = toggle("Fullscreen", "settings_fullscreen", HM_METHOD(ControlsSettings, SetFullscreen));

    Caption("LanguageCaption", tab, at(0, captionW), "settings_language", size);
    // Option 0 stands for the device's own language, which shifts the others by one: option 1 is
    // the first entry of ControlsSettings::Languages(). SetLanguage receives the option's index,
    // so this order matters.
    std::vector<std::string> languages{"settings_language_device"};
    for (SystemLanguage l : ControlsSettings::Languages())
        languages.push_back(std::string("language_") + SystemLanguageName(l));
    c->language =
        kit::MakeDropdown("LanguageDropDown", tab, Local(at(widgetX, widgetW)), std::move(languages), 0, size * 0.75f);
    // The options are keys of the language tables, not finished words, and need this component to
    // be shown translated.
    c->language->gameObject()->AddComponent<Dropdown_localise>();
    c->language->onValueChanged.AddListener(HM_VALUE_HANDLER(c, ControlsSettings, SetLanguage));

    // The keys, one row each.
    GameObject* keys = kit::Group("Keys", tab, Local(Rect{leftW + gap, 0, area.w - leftW - gap, bodyH}));
    const float keysW = keys->rect.w;
    // Derived from the action table, so a longer table makes the rows lower instead of
    // overflowing. Ten actions in a height of 370 get 37 each, and the text size is then capped at
    // 20.
    const float keyRowH = bodyH / static_cast<float>(ControlBindings::kActions.size());
    const float keySize = std::min(20.0f, keyRowH * 0.58f);
    const float keyCaptionW = keysW * 0.6f;
    for (std::size_t i = 0; i < ControlBindings::kActions.size(); ++i) {
        // Has to stay a reference: its address is kept in c->keys below, and a local copy would be
        // gone after this pass.
        const ControlBindings::Action& action = ControlBindings::kActions[i];
        const float y = static_cast<float>(i) * keyRowH;
        const std::string name = action.name;
        Caption(name + "Caption", keys, Rect{0, y, keyCaptionW, keyRowH}, action.captionKey, keySize);
        // Starts out labelled with the default key. The 10% offset and 80% height leave a gap
        // between neighbouring buttons.
        Button* b = PlainButton(name + "Key", keys,
                                Local(Rect{keyCaptionW, y + keyRowH * 0.1f, keysW - keyCaptionW, keyRowH * 0.8f}),
                                action.defaultKey, kit::colors::kButton, keySize);
        // Passing the action's name lets one Rebind method serve all the key buttons.
        b->onClick.AddListener(HM_HANDLER(c, ControlsSettings, Rebind, name));
        // Keeps the button's label beside its action so that the text can be changed later; relies
        // on the label being a child called "Text".
        c->keys.push_back({&action, b->gameObject()->FindChild("Text")->GetComponent<Text>()});
    }
    // Starts blank and spans both columns, in the strip that bodyH left free.
    Text* message = kit::Label("KeyMessage", tab, Local(Rect{0, bodyH, area.w, messageH}), "",
                               std::min(20.0f, messageH * 0.7f), TextAlign::Center, Color{0.98f, 0.72f, 0.30f, 1.0f});
    c->message = message;
    return c;
}

}  // namespace

SettingsPanelParts BuildSettingsPanel(GameObject* parent, const RectAnchors& at, bool withSoundToggle) {
    SettingsPanelParts p;
    p.root = kit::Group("SettingsPanel", parent, at);
    p.script = p.root->AddComponent<Setting_script>();
    Setting_script* s = p.script;
    // Positions below are relative to the root, so the area starts at 0, 0 wherever the panel
    // itself is placed.
    const Rect area{0, 0, p.root->rect.w, p.root->rect.h};

    // The tab strip over both tabs.
    const float tabH = std::min(44.0f, area.h * 0.11f);
    const float tabSize = std::min(22.0f, tabH * 0.52f);
    auto* tabs = p.root->AddComponent<SettingsTabs>();
    // Stops 6 short of the 40% mark, where the other button starts: at a width of 500 it ends at
    // 194 and its neighbour begins at 200.
    tabs->gameTab = menuscenes::LocButton("GameTabButton", p.root, Local(Rect{0, 0, area.w * 0.4f - 6.0f, tabH}),
                                          "settings_tab_game", kit::colors::kButton, tabSize);
    tabs->controlsTab = menuscenes::LocButton("ControlsTabButton", p.root,
                                              Local(Rect{area.w * 0.4f, 0, area.w * 0.6f, tabH}),
                                              "settings_tab_controls", kit::colors::kButton, tabSize);
    tabs->gameTab->onClick.AddListener(HM_HANDLER(tabs, SettingsTabs, ShowGame));
    tabs->controlsTab->onClick.AddListener(HM_HANDLER(tabs, SettingsTabs, ShowControls));
    // Leaves 10 between strip and rows: a panel 400 high has its body from 54 down, 346 high.
    const Rect body{0, tabH + 10.0f, area.w, area.h - tabH - 10.0f};

    // Must agree with the rows added below; without the sound row the other four share the full
    // height.
    const int rows = withSoundToggle ? 5 : 4;
    const float rowH = body.h / static_cast<float>(rows);
    const float captionW = body.w * 0.42f;
    const float widgetX = captionW + 16.0f;
    const float widgetW = body.w - captionW - 16.0f;
    int row = 0;
    // Adds body.y because these widgets hang directly from the root, while the controls tab has a
    // group of its own that already starts below the strip.
    auto rowRect = [&](float x, float w) {
        return Rect{x, body.y + static_cast<float>(row) * rowH + rowH * 0.15f, w, rowH * 0.7f};
    };
    const float size = std::min(26.0f, rowH * 0.45f);

    Caption("QualityCaption", p.root, rowRect(0, captionW), "settings_quality", size);
    p.quality = kit::MakeDropdown("QualityDropDown", p.root, Local(rowRect(widgetX, widgetW)), Device::qualityNames(), 0, size);
    p.quality->gameObject()->AddComponent<Dropdown_localise>();  // the level names are keys of the tables
    // The option's index is handed on as the quality level, so the names must stay in the device's
    // order.
    p.quality->onValueChanged.AddListener(HM_VALUE_HANDLER(s, Setting_script, SetQuality));
    ++row;

    Caption("FrameRateCaption", p.root, rowRect(0, captionW), "settings_frame_rate", size);
    // The order must match Setting_script::FrameRateForIndex, which receives the index and not the
    // text: the third entry, "30", is index 2. Plain numbers need no translation.
    p.frameRate =
        kit::MakeDropdown("FrameRateDropDown", p.root, Local(rowRect(widgetX, widgetW)), {"15", "20", "30", "60"}, 0, size);
    p.frameRate->onValueChanged.AddListener(HM_VALUE_HANDLER(s, Setting_script, SetFrameRate));
    ++row;

    // Setting_script has no field for this toggle, so a caller that wants to set it has to use
    // p.sound.
    if (withSoundToggle) {
        Caption("SoundCaption", p.root, rowRect(0, captionW), "settings_sound", size);
        // Authored on: sound plays.
        p.sound = kit::MakeToggle("SoundToggle", p.root, Local(rowRect(widgetX, 100.0f)), true);
        // The handler takes no value and flips its own flag, which begins as not muted; the toggle
        // beginning as on keeps the two in step.
        p.sound->onValueChanged.AddListener(HM_HANDLER(s, Setting_script, mute));
        ++row;
    }

    Caption("SensitivityCaption", p.root, rowRect(0, captionW), "settings_sensitivity", size);
    // Stands at the minimum until Setting_script::Start puts the loaded value in.
    p.sensitivity = kit::MakeSlider("SensitivitySlider", p.root, Local(rowRect(widgetX, widgetW)), kSensitivityMin,
                                    kSensitivityMax, kSensitivityMin);
    p.sensitivity->onValueChanged.AddListener(HM_HANDLER(s, Setting_script, AdjustSliderSensitivity));
    ++row;

    Caption("SmoothnessCaption", p.root, rowRect(0, captionW), "settings_smoothness", size);
    p.smoothness = kit::MakeSlider("SmoothnessSlider", p.root, Local(rowRect(widgetX, widgetW)), kSmoothnessMin,
                                   kSmoothnessMax, kSmoothnessMin);
    p.smoothness->onValueChanged.AddListener(HM_HANDLER(s, Setting_script, AdjustSliderSmoothness));

    // These pointers must be set before the script starts, because its Start and its slider
    // handlers use them unchecked.
    s->QualityDropDown = p.quality;
    s->FrameRateDropDown = p.frameRate;
    s->SensitivitySliderValue = p.sensitivity;
    s->SmoothnessSliderValue = p.smoothness;

    // Every object of the game tab so far (the tab buttons aside) belongs to it.
    for (GameObject* o : p.root->children())
        if (o != tabs->gameTab->gameObject() && o != tabs->controlsTab->gameObject()) tabs->gameWidgets.push_back(o);
    // Created after the loop above, so that the controls panel is not collected as one of the game
    // tab's widgets.
    p.controls = BuildControlsTab(kit::Group("ControlsPanel", p.root, Stretch(0, body.y, 0, 0)));
    tabs->controls = p.controls->gameObject();
    // Comes last because the tab switch needs both the widget list and the controls panel; the
    // panel opens on the game tab.
    tabs->ShowGame();
    p.tabs = tabs;
    return p;
}

}  // namespace hm
