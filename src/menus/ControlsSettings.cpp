/*
 * Connects the settings widgets to the stored preferences and runs the capture of a new key. Start
 * fills the widgets from the store, and the Set methods write back what a widget shows. Rebind
 * sets listening_, after which Update offers each pressed key to ControlBindings::Bind until one
 * is accepted or the wait is cancelled. ShowKeys redraws the key captions from listening_ and the
 * stored bindings, so it has to run after either changes. The widget pointers are used unchecked
 * and must be set before Start.
 */
#include "menus/ControlsSettings.h"

#include <algorithm>

#include "localisation/Localisation.h"
#include "menus/PlayerSettings.h"
#include "menus/TextFormat.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/timing.h"

namespace hm {

namespace ps = PlayerSettings;

const std::vector<SystemLanguage>& ControlsSettings::Languages() {
    static const std::vector<SystemLanguage> languages{SystemLanguage::English, SystemLanguage::Russian,
                                                       SystemLanguage::German,  SystemLanguage::French,
                                                       SystemLanguage::Spanish, SystemLanguage::Portuguese};
    return languages;
}

void ControlsSettings::Start() {
    // The stored choices, shown without running the handlers: nothing is stored that the player has not
    // chosen.
    masterVolume->SetValueWithoutNotify(ps::Volume(ps::kMasterVolume));
    musicVolume->SetValueWithoutNotify(ps::Volume(ps::kMusicVolume));
    effectsVolume->SetValueWithoutNotify(ps::Volume(ps::kEffectsVolume));
    invertY->SetIsOnWithoutNotify(ps::InvertY());
    fieldOfView->SetValueWithoutNotify(ps::FieldOfView());
    mouseSmoothing->SetIsOnWithoutNotify(ps::MouseSmoothing());
    fullscreen->SetIsOnWithoutNotify(ps::Fullscreen());
    // 0 stands for the device's language and also serves a stored language that is not in the
    // list; Russian, at position 1 of Languages(), gives 2.
    int index = 0;
    if (auto chosen = ps::Language()) {
        const auto& all = Languages();
        if (auto it = std::find(all.begin(), all.end(), *chosen); it != all.end())
            index = 1 + static_cast<int>(it - all.begin());
    }
    language->SetValueWithoutNotify(index);
    language->RefreshShownValue();
    message->text.clear();
    ShowKeys();
}

void ControlsSettings::Update() {
    const std::int64_t frame = Time::frameCount();
    // Updates on frames 10 and 11 give 10 < 10, so the wait goes on; after a gap from 10 to 15, 10
    // < 14 ends it.
    if (lastFrame_ < frame - 1) StopListening();  // the panel was hidden in between
    lastFrame_ = frame;
    fullscreen->SetIsOnWithoutNotify(ps::Fullscreen());  // F11 changes it too
    if (!listening_) return;
    const std::string& key = Input::KeyDownName();
    // Tested before Bind, which would refuse Escape as a fixed key and leave the wait running.
    if (Input::BackKeyDown() || key == "Escape") {
        StopListening();
        message->text.clear();
        return;
    }
    if (key.empty()) return;
    if (auto holder = ControlBindings::Bind(*listening_, key)) {
        // Refused: the key stays as it was, and the player may press another.
        message->text = FormatText(Localisation::GetString("settings_key_taken"),
                                   {key, Localisation::GetString(*holder)});
        return;
    }
    message->text.clear();
    // Runs after Bind has stored the key, so the redraw in StopListening already shows the new
    // one.
    StopListening();
}

void ControlsSettings::SetMasterVolume() {
    PlayerPrefs::SetFloat(ps::kMasterVolume, masterVolume->value());
    ps::ApplyVolumes();
}

void ControlsSettings::SetMusicVolume() {
    PlayerPrefs::SetFloat(ps::kMusicVolume, musicVolume->value());
    ps::ApplyVolumes();
}

void ControlsSettings::SetEffectsVolume() {
    PlayerPrefs::SetFloat(ps::kEffectsVolume, effectsVolume->value());
    ps::ApplyVolumes();
}

void ControlsSettings::SetInvertY() { PlayerPrefs::SetInt(ps::kInvertY, invertY->isOn() ? 1 : 0); }

void ControlsSettings::SetFieldOfView() { PlayerPrefs::SetFloat(ps::kFieldOfView, fieldOfView->value()); }

void ControlsSettings::SetMouseSmoothing() {
    PlayerPrefs::SetInt(ps::kMouseSmoothing, mouseSmoothing->isOn() ? 1 : 0);
}

void ControlsSettings::SetFullscreen() { PlayerPrefs::SetInt(ps::kFullscreen, fullscreen->isOn() ? 1 : 0); }

void ControlsSettings::SetLanguage(int index) {
    const auto& all = Languages();
    std::optional<SystemLanguage> chosen;
    // The reverse of the index worked out in Start: 2 gives all[1], Russian. Index 0 or one out of
    // range leaves `chosen` empty, which selects the device's language.
    if (index >= 1 && index <= static_cast<int>(all.size())) chosen = all[static_cast<std::size_t>(index - 1)];
    Localisation::ChooseLanguage(chosen);
    language->RefreshShownValue();  // the options are in the new language now
    message->text.clear();
    // Cleared directly because ShowKeys follows in any case.
    listening_ = nullptr;
    ShowKeys();
}

void ControlsSettings::Rebind(const std::string& action) {
    // An unknown name gives nullptr, which ends a wait already running and leaves the message as
    // it is. A second call during a wait moves the prompt to the new action's row.
    listening_ = ControlBindings::Find(action);
    if (listening_)
        message->text = FormatText(Localisation::GetString("settings_press_key_for"),
                                   {Localisation::GetString(listening_->captionKey)});
    ShowKeys();
}

void ControlsSettings::StopListening() {
    if (!listening_) return;
    listening_ = nullptr;
    ShowKeys();
}

void ControlsSettings::ShowKeys() {
    // Rows are matched by address, so each row's action must point at an element of kActions, as
    // Find returns; it must not be null, since KeyOf dereferences it.
    for (KeyRow& row : keys)
        row.key->text = row.action == listening_ ? Localisation::GetString("settings_press_key")
                                                 : ControlBindings::KeyOf(*row.action);
}

}  // namespace hm
