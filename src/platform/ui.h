// UI widgets, animators and audio as the game uses them. Widgets are components; their object's rect
// (object.h) places them on the 1280x720 canvas, and the object's own active flag shows or hides them
// (a "panel" is simply an object, usually with an Image as its background).
//
// Contracts: a button's click event runs its listeners in order; each listener carries a name
// ("Class.Method", with its argument if bound to one: "WeaponEquipManager.EquipUniversalButton(3)") so the
// runner, logs and tests can find it. A tap reaches the listeners only when the button is shown and
// interactable; Click() from code always does. Toggle, drop-down and slider setters fire their change
// event only when the value changes (a slider clamps first).
//
// The game binds its handlers through the declarations at the end of this file (HM_HANDLER and its
// kin), which take the name from the method itself, so that a name and its call cannot drift apart.
#pragma once

#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace hm {

// A named call that takes no argument, as HM_HANDLER makes it. Any event runs it, whatever it passes:
// a toggle bound to a method without a parameter calls it on every change.
struct Handler {
    std::string name;
    std::function<void()> call;
};

template <class... Args>
class Event {
public:
    struct Listener {
        std::string name;
        std::function<void(Args...)> fn;
    };
    void AddListener(std::string name, std::function<void(Args...)> fn) {
        listeners_.push_back(Listener{std::move(name), std::move(fn)});
    }
    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void AddListener(Handler handler) {
        AddListener(std::move(handler.name), [call = std::move(handler.call)](Args...) { call(); });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    // Runs the listeners present when the call starts, in the order they were added (a listener added
    // while the event runs takes part from the next call on).
    void Invoke(Args... args) {
        auto n = listeners_.size();
        for (std::size_t i = 0; i < n && i < listeners_.size(); ++i) {
            auto fn = listeners_[i].fn;  // copy: a listener may change the list
            fn(args...);
        }
    }
    const std::vector<Listener>& listeners() const { return listeners_; }

private:
    std::vector<Listener> listeners_;
};

// Base of every widget: what the runner's dump and the front-end read in a uniform way.
class Widget : public Component {
public:
    // The text the widget shows, if it shows one.
    virtual const std::string* DisplayedText() const { return nullptr; }
    // Whether the widget takes taps, for widgets that can be disabled.
    virtual std::optional<bool> Interactable() const { return std::nullopt; }
    // The widget's value (toggle 0/1, drop-down index, slider value, image fill amount).
    virtual std::optional<double> Value() const { return std::nullopt; }
    // Names of the handlers bound to the widget's event.
    virtual std::vector<std::string> HandlerNames() const { return {}; }
};

enum class TextAlign { Left, Center, Right };

// A text label.
class Text : public Widget {
public:
    std::string text;
    float fontSize = 28.0f;
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    const std::string* DisplayedText() const override { return &text; }
};

// Text drawn in the world (a 3D text mesh).
class TextMesh : public Widget {
public:
    std::string text;
    float characterSize = 1.0f;
    Color color{1, 1, 1, 1};
    const std::string* DisplayedText() const override { return &text; }
};

class Button : public Widget {
public:
    Event<> onClick;
    bool interactable = true;
    // The looks: normal, hover, pressed and disabled tints over the button's Image (if any).
    Color normalColor{0.20f, 0.24f, 0.30f, 0.95f};
    // A player's tap: runs the listeners only when the button is shown and interactable; returns whether
    // it did.
    bool Tap();
    // Invokes the click event whatever the button's state (the back key and code do this).
    void Click() { onClick.Invoke(); }
    std::optional<bool> Interactable() const override { return interactable; }
    std::vector<std::string> HandlerNames() const override;
};

class Toggle : public Widget {
public:
    Event<bool> onValueChanged;
    bool interactable = true;
    bool isOn() const { return isOn_; }
    // Fires onValueChanged only when the state changes.
    void setIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    bool Tap();  // flips the state when shown and interactable
    std::optional<bool> Interactable() const override { return interactable; }
    std::optional<double> Value() const override { return isOn_ ? 1.0 : 0.0; }
    std::vector<std::string> HandlerNames() const override;

private:
    bool isOn_ = true;
};

class Dropdown : public Widget {
public:
    std::vector<std::string> options;
    Event<int> onValueChanged;
    bool interactable = true;
    // The caption label that shows the chosen option (may be null).
    Text* captionText = nullptr;
    int value() const { return value_; }
    // Clamps to the option list, updates the caption and fires onValueChanged when the index changes.
    void setValue(int index);
    void SetValueWithoutNotify(int index);
    // Writes the chosen option's text into the caption.
    void RefreshShownValue();
    std::optional<bool> Interactable() const override { return interactable; }
    std::optional<double> Value() const override { return value_; }
    const std::string* DisplayedText() const override { return captionText ? &captionText->text : nullptr; }
    std::vector<std::string> HandlerNames() const override;

private:
    int value_ = 0;
};

class Slider : public Widget {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Event<float> onValueChanged;
    bool interactable = true;
    float value() const { return value_; }
    // Clamps to [minValue, maxValue] first, then fires onValueChanged when the value changes.
    void setValue(float v);
    void SetValueWithoutNotify(float v);
    std::optional<bool> Interactable() const override { return interactable; }
    std::optional<double> Value() const override { return value_; }
    std::vector<std::string> HandlerNames() const override;

private:
    float value_ = 0.0f;
};

enum class ImageFill { None, Horizontal, Radial };

// An image: a coloured (or patterned) rectangle with a fill amount and a rendered alpha.
class Image : public Widget {
public:
    Color color{1, 1, 1, 1};
    ImageFill fillMethod = ImageFill::None;
    float fillAmount = 1.0f;
    // A named picture the front-end draws inside the rect ("lock", "star", "star_empty", "crosshair",
    // "gun_mp5" ...); empty: a plain colour.
    std::string sprite;
    // The alpha multiplier the image is rendered with (separate from color.a).
    float renderedAlpha() const { return alpha_; }
    // Sets the rendered alpha at once and stops a running fade.
    void SetAlpha(float a);
    // Cross-fades the rendered alpha to `target` over `duration` seconds of game time (real time when
    // ignoreTimeScale), advanced by the engine each frame after the timed sequences.
    void CrossFadeAlpha(float target, float duration, bool ignoreTimeScale = false);
    std::optional<double> Value() const override { return fillAmount; }

    // Engine: advances the fade by the frame's game/real time.
    void AdvanceFade(float gameDelta, float realDelta);

private:
    float alpha_ = 1.0f;
    float fadeFrom_ = 1.0f, fadeTo_ = 1.0f, fadeDuration_ = 0.0f, fadeElapsed_ = 0.0f;
    bool fading_ = false, fadeRealTime_ = false;
};

// Plays named animation states; playing a state switches to it at once.
class Animator : public Component {
public:
    void Play(std::string_view state);
    const std::string& currentState() const { return state_; }
    // Every state played so far, in order (tests and the front-end read it).
    const std::vector<std::string>& history() const { return history_; }

private:
    std::string state_;
    std::vector<std::string> history_;
};

// Sounds are made by the program: a clip is a name the audio back-end synthesises ("click", "shot_mp5",
// "explosion", "music" ...). An empty name is no clip.
struct AudioClip {
    std::string name;
    bool empty() const { return name.empty(); }
};

class AudioSource : public Component {
public:
    AudioClip clip;
    bool playOnAwake = false;
    bool loop = false;
    float volume = 1.0f;
    void Awake() override;
    void Play();
    void Stop();
    void PlayOneShot(const AudioClip& c, float volumeScale = 1.0f);
    bool isPlaying() const { return playing_; }

private:
    bool playing_ = false;
};

// Plays a clip once at a world position (an explosion, a head-shot sound).
void PlayClipAtPoint(const AudioClip& clip, const Vec3& position, float volume = 1.0f);

namespace Audio {
// The global audio pause: while on, nothing is heard; it holds across scene changes until lifted.
void setPaused(bool paused);
bool paused();
// The player's volumes, each 0..1 (a value outside is clamped, one that is not a number is taken as 1):
// the master volume over everything, the music's (the "music" clip) and the effects' (every other clip).
// They scale what is heard, not the volumes the game gives its sounds.
enum class Channel { Master, Music, Effects };
void setVolume(Channel channel, float volume);
float volume(Channel channel);
// What a clip is heard at: the master volume times its channel's.
float ClipGain(std::string_view clip);
// The most recent sounds started (at most the last 256), in order, and the count of all sounds started
// since the engine started. Tests read them; the desktop back-end plays them as they come.
struct PlayedSound {
    std::string clip;
    float volume;
    bool oneShot;
    bool loop;
    // Played at a point of the world (PlayClipAtPoint): heard from there, panned and fainter with distance.
    bool positional = false;
    Vec3 position;
};
const std::vector<PlayedSound>& recent();
std::uint64_t playedCount();
}  // namespace Audio

// Handler declarations: one per method, naming it from the method itself.
//
//   HM_HANDLER(obj, Class, Method)           obj->Method(), named "Class.Method"
//   HM_HANDLER(obj, Class, Method, arg)      obj->Method(arg), named "Class.Method(arg)"
//   HM_VALUE_HANDLER(obj, Class, Method)     obj->Method(value) with the event's value (a drop-down's
//                                            index, a slider's value), named "Class.Method"
//   HM_METHOD(Class, Method)                 the method alone, for tables and helpers: .On(obj, args...)
//                                            and .OnValue(obj) bind it as above, .Name(args...) is the name
//   HM_FUNCTION(Scope, Function)             a free function ("LevelService.LoadLevel"): .On(args...)
//
// Write Class as the class's own name (no namespace): it is the first half of the name. The method must
// be a member of Class (or of a base) returning void. A bound argument shows in the name as a number in
// its shortest form ("3", "0.5"), a bool as "true" or "false", a text as it is.
namespace handlers {

inline std::string ArgText(std::string_view text) { return std::string(text); }
inline std::string ArgText(bool b) { return b ? "true" : "false"; }
template <class T>
    requires std::is_arithmetic_v<T>
std::string ArgText(T v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// "Class.Method", or "Class.Method(a, b)" with arguments.
template <class... A>
std::string Named(std::string_view name, const A&... args) {
    std::string s(name);
    if constexpr (sizeof...(A) > 0) {
        std::string_view separator = "(";
        ((s += separator, s += ArgText(args), separator = ", "), ...);
        s += ')';
    }
    return s;
}

template <class C, class... A>
struct Method {
    std::string_view name;  // "Class.Method"
    void (C::*fn)(A...);

    std::string Name(const std::decay_t<A>&... args) const { return Named(name, args...); }
    Handler On(C* obj, std::decay_t<A>... args) const {
        return {Name(args...), [obj, fn = fn, args...] { (obj->*fn)(args...); }};
    }
    // As On, with `argText` standing for the arguments in the name (a mission number shown as its
    // level's name: "LevelGrid.LoadLevel(Mission 7)").
    Handler OnShowing(std::string_view argText, C* obj, std::decay_t<A>... args) const {
        return {Named(name, argText), [obj, fn = fn, args...] { (obj->*fn)(args...); }};
    }
    typename Event<A...>::Listener OnValue(C* obj) const {
        return {std::string(name), [obj, fn = fn](A... value) { (obj->*fn)(value...); }};
    }
};

template <class C, class B, class... A>
constexpr Method<C, A...> MethodOf(std::string_view name, void (B::*fn)(A...)) {
    return {name, fn};
}

template <class... A>
struct Function {
    std::string_view name;  // "Scope.Function"
    void (*fn)(A...);

    std::string Name(const std::decay_t<A>&... args) const { return Named(name, args...); }
    Handler On(std::decay_t<A>... args) const {
        return {Name(args...), [fn = fn, args...] { fn(args...); }};
    }
};

template <class... A>
constexpr Function<A...> FunctionOf(std::string_view name, void (*fn)(A...)) {
    return {name, fn};
}

}  // namespace handlers

}  // namespace hm

#define HM_METHOD(cls, method) (::hm::handlers::MethodOf<cls>(#cls "." #method, &cls::method))
#define HM_FUNCTION(scope, function) (::hm::handlers::FunctionOf(#scope "." #function, &scope::function))
#define HM_HANDLER(obj, cls, method, ...) (HM_METHOD(cls, method).On((obj)__VA_OPT__(, ) __VA_ARGS__))
#define HM_VALUE_HANDLER(obj, cls, method) (HM_METHOD(cls, method).OnValue(obj))
