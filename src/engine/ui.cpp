// UI widgets, the animator and audio.
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/internal.h"

namespace hm {

namespace {

// Carries out taps and value changes of the widgets, fades images, logs animator states and keeps
// a record of sounds. Value setters store first and call the listeners afterwards, so a handler
// already reads the new value. A fade puts its image on a shared list, is moved on by AdvanceFade
// and takes itself off when done. Audio calls end in a capped list of recent sounds; nothing here
// produces sound.
std::vector<std::string> NamesOf(const auto& event) {
    std::vector<std::string> out;
    out.reserve(event.listeners().size());
    for (const auto& l : event.listeners()) out.push_back(l.name);
    return out;
}

// A component without a game object counts as hidden, so a tap on it is refused instead of
// following a null pointer.
bool Shown(const Component& c) { return c.gameObject() && c.gameObject()->activeInHierarchy(); }

}  // namespace

// ----------------------------------------------------------------------------------------------------
// Buttons and value widgets

bool Button::Tap() {
    // False means the tap was refused and no handler ran.
    if (!Shown(*this) || !enabled() || !interactable) return false;
    Click();
    return true;
}

std::vector<std::string> Button::HandlerNames() const { return NamesOf(onClick); }

void Toggle::setIsOn(bool on) {
    // Setting the same value again is silent, which also ends the loop when a handler sets the
    // toggle to the value it was just given.
    if (isOn_ == on) return;
    isOn_ = on;
    onValueChanged.Invoke(on);
}

bool Toggle::Tap() {
    if (!Shown(*this) || !enabled() || !interactable) return false;
    setIsOn(!isOn_);
    return true;
}

std::vector<std::string> Toggle::HandlerNames() const { return NamesOf(onValueChanged); }

namespace {
int ClampIndex(int index, std::size_t count) {
    // An empty list needs its own answer: clamp with an upper bound of -1 would be undefined.
    if (count == 0) return 0;
    return std::clamp(index, 0, static_cast<int>(count) - 1);
}
}  // namespace

void Dropdown::setValue(int index) {
    index = ClampIndex(index, options.size());
    bool changed = index != value_;
    value_ = index;
    // Done even when the index stays the same, so edited option texts reach the caption, and
    // before the listeners run. With three options, setValue(7) selects 2.
    RefreshShownValue();
    if (changed) onValueChanged.Invoke(index);
}

void Dropdown::SetValueWithoutNotify(int index) {
    value_ = ClampIndex(index, options.size());
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (!captionText) return;
    // With no options value_ is 0 but fails this test, so the caption keeps its old text.
    if (value_ >= 0 && static_cast<std::size_t>(value_) < options.size()) captionText->text = options[value_];
}

std::vector<std::string> Dropdown::HandlerNames() const { return NamesOf(onValueChanged); }

namespace {
float ClampSlider(float v, float lo, float hi, bool whole) {
    // Must come before the clamp, which lets NaN through because every comparison with it is
    // false.
    if (std::isnan(v)) v = lo;
    // clamp requires lo <= hi, so reversed limits are put in order first.
    if (lo > hi) std::swap(lo, hi);
    v = std::clamp(v, lo, hi);
    if (whole) v = std::round(v);
    return v;
}
}  // namespace

void Slider::setValue(float v) {
    v = ClampSlider(v, minValue, maxValue, wholeNumbers);
    // Compared after clamping: at a maximum of 1, a slider already at 1 that is set to 5 notifies
    // nobody.
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(v);
}

void Slider::SetValueWithoutNotify(float v) { value_ = ClampSlider(v, minValue, maxValue, wholeNumbers); }

std::vector<std::string> Slider::HandlerNames() const { return NamesOf(onValueChanged); }

// ----------------------------------------------------------------------------------------------------
// Image alpha and cross-fade

void Image::SetAlpha(float a) {
    alpha_ = a;
    // A running fade is cancelled, or its next step would overwrite the alpha just set.
    if (fading_) engine::internal::UnregisterFade(this);
    fading_ = false;
}

void Image::CrossFadeAlpha(float target, float duration, bool ignoreTimeScale) {
    // Written as a negation so that a NaN duration also takes the immediate path, along with zero
    // and negative ones.
    if (!(duration > 0.0f)) {
        SetAlpha(target);
        return;
    }
    // Starts from the alpha shown now, so a fade begun in the middle of another goes on without a
    // jump.
    fadeFrom_ = alpha_;
    fadeTo_ = target;
    fadeDuration_ = duration;
    fadeElapsed_ = 0.0f;
    fadeRealTime_ = ignoreTimeScale;
    if (!fading_) engine::internal::RegisterFade(this);
    fading_ = true;
}

void Image::AdvanceFade(float gameDelta, float realDelta) {
    if (!fading_) return;
    fadeElapsed_ += fadeRealTime_ ? realDelta : gameDelta;
    if (fadeElapsed_ >= fadeDuration_) {
        // Takes the target itself, so a long frame cannot overshoot it.
        alpha_ = fadeTo_;
        fading_ = false;
        engine::internal::UnregisterFade(this);
        return;
    }
    float t = fadeElapsed_ / fadeDuration_;
    // Fading from 1 to 0 over 2 s, after 0.5 s t is 0.25 and alpha 0.75.
    alpha_ = fadeFrom_ + (fadeTo_ - fadeFrom_) * t;
}

namespace engine::internal {
void RegisterFade(Image* img) {
    auto& f = S().fading;
    if (std::find(f.begin(), f.end(), img) == f.end()) f.push_back(img);
}
void UnregisterFade(Image* img) {
    // The entry is nulled, not erased, so positions in the list hold if a fade ends while the list
    // is being walked; whoever walks it must skip nulls.
    for (auto& e : S().fading)
        if (e == img) e = nullptr;
}
}  // namespace engine::internal

// ----------------------------------------------------------------------------------------------------
// Animator

void Animator::Play(std::string_view state) {
    state_ = std::string(state);
    // Every call is logged, including a repeat of the current state.
    history_.push_back(state_);
}

// ----------------------------------------------------------------------------------------------------
// Audio

namespace {

// The volume is stored as given, without the channel volumes or the pause; a null `at` marks a
// sound without a position.
void Record(const std::string& clip, float volume, bool oneShot, bool loop, const Vec3* at = nullptr) {
    auto& st = engine::internal::S();
    // Drops the oldest sound once the list is full, while playedCount goes on counting past the
    // cap.
    if (st.recentSounds.size() >= engine::internal::kRecentSounds) st.recentSounds.erase(st.recentSounds.begin());
    st.recentSounds.push_back(Audio::PlayedSound{clip, volume, oneShot, loop, at != nullptr, at ? *at : Vec3{}});
    ++st.playedCount;
}

}  // namespace

void AudioSource::Awake() {
    if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::Play() {
    if (clip.empty()) return;
    playing_ = true;
    Record(clip.name, volume, false, loop);
}

void AudioSource::Stop() { playing_ = false; }

void AudioSource::PlayOneShot(const AudioClip& c, float volumeScale) {
    if (c.empty()) return;
    // A one-shot leaves playing_ untouched, so it neither starts nor stops the source's own clip.
    Record(c.name, volume * volumeScale, true, false);
}

void PlayClipAtPoint(const AudioClip& clip, const Vec3& position, float volume) {
    if (clip.empty()) return;
    Record(clip.name, volume, true, false, &position);
}

namespace Audio {
void setPaused(bool paused) { engine::internal::S().audioPaused = paused; }
bool paused() { return engine::internal::S().audioPaused; }
void setVolume(Channel channel, float volume) {
    // NaN would pass through clamp, so it becomes full volume instead.
    engine::internal::S().volumes[static_cast<int>(channel)] = std::isnan(volume) ? 1.0f : std::clamp(volume, 0.0f, 1.0f);
}
float volume(Channel channel) { return engine::internal::S().volumes[static_cast<int>(channel)]; }
float ClipGain(std::string_view clip) {
    // With Master at 0.5 and Music at 0.8, the clip named exactly "music" gets 0.4; other clips
    // use Effects.
    return volume(Channel::Master) * volume(clip == "music" ? Channel::Music : Channel::Effects);
}
// The live list, oldest first: the next recorded sound changes it.
const std::vector<PlayedSound>& recent() { return engine::internal::S().recentSounds; }
std::uint64_t playedCount() { return engine::internal::S().playedCount; }
}  // namespace Audio

}  // namespace hm
