// The runner's script language: one command per line, executed against the engine between frames.
#include "app/Runner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/HeadlessGui.h"
#include "app/SceneQuery.h"
#include "app/ScriptSyntax.h"
#include "app/StateDump.h"
#include "app/touch/TouchControls.h"
#include "engine/engine.h"
#include "engine/pref_store.h"
#include "platform/device.h"
#include "platform/fpskit.h"
#include "platform/layout.h"
#include "platform/levels.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"
#include "scenes/Game.h"

namespace hm::app {

using engine::Engine;

// The base version only tells the layout the new size, which is all a driver without a window
// needs; a driver that owns a window overrides it.
void FrameDriver::SetScreen(int width, int height) {
    layout::SetScreenSize(static_cast<float>(width), static_cast<float>(height));
}

void HeadlessFrameDriver::RunFrame(double step) { Engine::Instance().RunFrame(static_cast<float>(step)); }

// The runner keeps references to the options and both streams, so they have to outlive it.
ScriptRunner::ScriptRunner(const AppOptions& options, std::ostream& out, std::ostream& err)
    : options_(options), out_(out), err_(err) {}

namespace {

// A type of its own lets ExecuteLine catch mistakes in the script and nothing else: another
// exception, even another runtime_error, passes through it.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Because it is marked as not returning, callers can test a pointer or an optional, call this on
// failure and use the value on the next line without an else.
[[noreturn]] void Fail(const std::string& message) { throw ScriptError(message); }

// How long `scene` and `boot` wait for a scene to come up, and `kill` for an enemy to appear.
constexpr int kSettleFrameLimit = 600;
// WaitForEnemy's error message spells out "60 s" as text, so the two have to change together.
constexpr double kKillWaitSeconds = 60.0;
// A bound on one command's frames, so that a typo cannot hang a run for days.
constexpr std::int64_t kMaxFrames = 100'000'000;

// A word of the script as a message quotes it: its first 200 bytes at most (cut between characters, the
// full length given after a cut), with control bytes written as \xNN so that they cannot garble the
// terminal or the log.
std::string Quote(const std::string& s) {
    constexpr std::size_t kMaxQuoted = 200;
    // s[cut] is the first byte left out. While it is a UTF-8 continuation byte (10xxxxxx) the cut
    // moves back, so no character is split: with a three-byte character at bytes 199 to 201, the
    // cut goes from 200 to 199 and the whole character is dropped.
    std::size_t cut = std::min(s.size(), kMaxQuoted);
    while (cut > 0 && cut < s.size() && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    std::string out = "'";
    for (std::size_t i = 0; i < cut; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) {
            // Room for a backslash, the x, two hex digits and the terminating zero: the escape
            // byte 0x1B becomes \x1B.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += s[i];
        }
    }
    // A shortened word closes its quote after the dots, so the byte count stands outside the
    // quoted text.
    out += cut < s.size() ? "...' (" + std::to_string(s.size()) + " bytes)" : "'";
    return out;
}

// The deaths of the player's enemies are counted for the dump from the first run on.
void CountDeathsOnce() {
    // The flag is shared by the whole process, so several runs and consoles still install the
    // counter a single time.
    static bool counting = false;
    if (!counting) {
        InstallDeathCounter();
        counting = true;
    }
}

}  // namespace

// One script's state: the frames, the widgets pressed, the fingers down and the back key of the next frame.
class Session {
public:
    // The session holds references to the output and the driver, which must outlive it; of the
    // options it takes just the starting step.
    Session(const AppOptions& options, std::ostream& out, FrameDriver& driver)
        : out_(out), driver_(driver), step_(options.step) {}

    bool quit() const { return quit_; }

    // Runs one tokenized command. `w` must not be empty, which ExecuteLine checks first. Arguments
    // are checked before the command acts, and a mistake leaves through Fail as a ScriptError.
    // Frames advance only in boot, scene, frames, seconds, input, autoplay and the waits of kill;
    // the other commands change state at once or queue something for the next frame.
    void Execute(const std::vector<std::string>& w) {
        const std::string& cmd = w[0];
        const std::size_t args = w.size() - 1;
        // Demands an exact number of arguments; commands with optional ones compare `args`
        // themselves.
        auto need = [&](std::size_t n, const char* usage) {
            if (args != n) Fail(std::string("usage: ") + usage);
        };
        if (cmd == "boot") {
            need(0, "boot");
            Boot();
        } else if (cmd == "launch") {
            need(0, "launch");
            // Unlike `boot`, this asks for the scene and runs no frame, so the script can step
            // through the loading itself.
            SceneManager::LoadScene(kFirstScene);
        } else if (cmd == "step") {
            need(1, "step S");
            auto s = ParseFinite(w[1]);
            if (!s || *s < kMinStep || *s > kMaxStep) Fail("step: expected a number of seconds from 0.0001 to 1, got " + Quote(w[1]));
            // The new step holds for later frames and for the conversion of seconds to frames,
            // until the next `step`.
            step_ = *s;
        } else if (cmd == "seed") {
            need(1, "seed N");
            auto n = ParseUnsigned(w[1]);
            if (!n) Fail("seed: expected a whole number of 0 or more, got " + Quote(w[1]));
            Random::InitState(*n);
        } else if (cmd == "input") {
            Input(w);
        } else if (cmd == "tap") {
            if (args < 1 || args > 2) Fail("usage: tap PATH [N]");
            // The numbers are positions in `w`: the path is word 1 and the optional place among
            // equal paths is word 2. For `pick` and `slide` the value sits in between, so the
            // place is word 3.
            Tap(WidgetAt(w, 1, 2));
        } else if (cmd == "pick" || cmd == "slide") {
            if (args < 2 || args > 3) Fail("usage: " + cmd + " PATH VALUE [N]");
            PickOrSlide(cmd, WidgetAt(w, 1, 3), w[2]);
        } else if (cmd == "switch-weapon") {
            need(1, "switch-weapon next|previous");
            if (w[1] != "next" && w[1] != "previous") Fail("switch-weapon: next or previous, got " + Quote(w[1]));
            PlayerWeapons* pw = FindPlayerWeapons();
            if (!pw) Fail("no player weapons in the scene");
            pw->SwitchWeapon(w[1] == "next");
        } else if (cmd == "scene") {
            need(1, "scene NAME");
            LoadScene(w[1]);
        } else if (cmd == "frames") {
            need(1, "frames N");
            auto n = ParseInt(w[1]);
            if (!n || *n < 0) Fail("frames: expected a whole number of 0 or more, got " + Quote(w[1]));
            if (*n > kMaxFrames) Fail("frames: at most " + std::to_string(kMaxFrames) + " in one command");
            RunFrames(*n);
        } else if (cmd == "seconds") {
            need(1, "seconds S");
            auto s = ParseFinite(w[1]);
            if (!s || *s < 0) Fail("seconds: expected a number of 0 or more, got " + Quote(w[1]));
            RunFrames(FramesFor(*s));
        } else if (cmd == "press") {
            need(1, "press HANDLER");
            Press(w[1]);
        } else if (cmd == "click") {
            need(1, "click HANDLER");
            Click(w[1]);
        } else if (cmd == "set-value") {
            need(2, "set-value HANDLER VALUE");
            SetValue(w[1], w[2]);
        } else if (cmd == "back") {
            need(0, "back");
            // Only noted here: the next Frame delivers it and clears it. Two `back` commands with
            // no frame between them therefore count as one.
            pendingBack_ = true;
        } else if (cmd == "key") {
            need(1, "key NAME");
            // A second `key` before the next frame replaces the first, since one name is kept.
            pendingKey_ = w[1];
        } else if (cmd == "app-pause" || cmd == "app-resume") {
            need(0, cmd == "app-pause" ? "app-pause" : "app-resume");
            Engine::Instance().SendApplicationPause(cmd == "app-pause");
        } else if (cmd == "pref") {
            need(3, "pref int|float|string KEY VALUE");
            Pref(w[1], w[2], w[3]);
        } else if (cmd == "pref-delete-all") {
            need(0, "pref-delete-all");
            Engine::Instance().Prefs().DeleteAll();
        } else if (cmd == "language") {
            need(1, "language NAME");
            Language(w[1]);
        } else if (cmd == "gui-press") {
            need(1, "gui-press LABEL");
            // The check is against the buttons drawn in the last frame, so at least one frame has
            // to have shown the button before a script can press it.
            if (!gui_.LastFrameHasButton(w[1])) Fail("no immediate-mode button " + Quote(w[1]) + " on screen");
            gui_.QueuePress(w[1]);
        } else if (cmd == "gui-type") {
            need(2, "gui-type INDEX TEXT");
            auto i = ParseInt(w[1]);
            if (!i || *i < 0) Fail("gui-type: expected a field index of 0 or more, got " + Quote(w[1]));
            // Being below the field count, the index also fits the int it is cast to further down.
            if (*i >= gui_.LastFrameFieldCount())
                Fail("no immediate-mode text field " + std::to_string(*i) + " on screen (" +
                     std::to_string(gui_.LastFrameFieldCount()) + " shown)");
            gui_.QueueTyping(static_cast<int>(*i), w[2]);
        } else if (cmd == "touch-down" || cmd == "touch-move" || cmd == "touch-up") {
            // The temporary usage string lives until the call to `need` has returned, so passing
            // its c_str() is valid.
            need(3, (cmd + " ID X Y").c_str());
            Touch(cmd, w[1], w[2], w[3]);
        } else if (cmd == "kill") {
            if (args < 1) Fail("usage: kill N [head] [explosion] [other]");
            Kill(w);
        } else if (cmd == "damage-player") {
            need(1, "damage-player HP");
            auto hp = ParseFinite(w[1]);
            if (!hp || *hp < 0) Fail("damage-player: expected hit points of 0 or more, got " + Quote(w[1]));
            FPSPlayer* p = FindPlayer();
            if (!p) Fail("no player in the scene");
            p->ApplyDamage(static_cast<float>(*hp));
        } else if (cmd == "autoplay") {
            need(1, "autoplay SECONDS");
            auto s = ParseFinite(w[1]);
            if (!s || *s < 0) Fail("autoplay: expected a number of seconds, got " + Quote(w[1]));
            Autoplay(*s);
        } else if (cmd == "dump") {
            need(0, "dump");
            // The state is written as one line of JSON with UTF-8 left unescaped. The `replace`
            // handler substitutes invalid bytes; the library's default would throw an exception
            // that ExecuteLine does not catch.
            out_ << dumper_.Dump(&gui_).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                 << "\n";
            // Flushed so that a program reading the output gets each dump as soon as the command
            // has run.
            out_.flush();
        } else if (cmd == "screen") {
            need(2, "screen WIDTH HEIGHT");
            auto wpx = ParseInt(w[1]), hpx = ParseInt(w[2]);
            if (!wpx || !hpx || !ValidScreenSize(*wpx, *hpx))
                Fail("screen: expected a width and a height in pixels, each from " + std::to_string(kMinScreenSide) +
                     " to " + std::to_string(kMaxScreenSide) + ", got " + Quote(w[1]) + " " + Quote(w[2]));
            driver_.SetScreen(static_cast<int>(*wpx), static_cast<int>(*hpx));
        } else if (cmd == "screenshot") {
            need(1, "screenshot FILE");
            // The base FrameDriver returns false here, which is how a driver that cannot draw is
            // recognised.
            if (!driver_.Screenshot(w[1])) Fail("screenshot needs the window mode (run without --headless)");
        } else {
            Fail("unknown command " + Quote(cmd));
        }
    }

private:
    // One frame: this frame's input, the engine's frame, then the immediate-mode pass.
    void Frame(const engine::FrameInput* botInput = nullptr) {
        // The order matters: input is handed over before the engine's frame reads it, the
        // immediate-mode pass follows so that it shows that frame's state, and the quit request is
        // read last so that one raised anywhere in the frame is noticed.
        auto& engine = Engine::Instance();
        engine::FrameInput in;
        // The touch controls are applied on every frame, even when the scripted input then
        // replaces what they wrote.
        touch_.Apply(in);
        if (botInput) in = *botInput;
        // The back key and the named key come from the pending fields alone and overwrite whatever
        // `botInput` held for them. A caller that wants either one sent must set the pending field
        // first, as Input does.
        in.backKeyDown = pendingBack_;
        pendingBack_ = false;
        in.keyDown = std::move(pendingKey_);
        // A moved-from string has an unspecified value, so it is cleared explicitly to keep the
        // key from going down again in the next frame.
        pendingKey_.clear();
        engine.SetFrameInput(in);
        driver_.RunFrame(step_);
        gui_.BeginFrame();
        engine.DrawGui(gui_);
        gui_.EndFrame();
        // The flag is set here and never reset; the frame loops test it and Run stops reading
        // lines.
        if (engine.QuitRequested()) quit_ = true;
    }

    void RunFrames(std::int64_t n) {
        for (std::int64_t i = 0; i < n && !quit_; ++i) Frame();
    }

    std::int64_t FramesFor(double seconds) const {
        // Part of a frame counts as a whole one: 0.25 s at a step of 0.1 is 2.5, so 3 frames. The
        // tiny subtraction absorbs floating-point error, so that a quotient of 3.0000000000000004
        // gives 3 frames and not 4.
        double frames = std::ceil(seconds / step_ - 1e-9);
        // Compared as a double, before the cast, because a huge quotient would not fit the integer
        // type.
        if (frames > static_cast<double>(kMaxFrames)) Fail("at most " + std::to_string(kMaxFrames) + " frames in one command");
        return static_cast<std::int64_t>(std::max(0.0, frames));
    }

    // Runs frames until the named scene is active and its components have started. The frame comes
    // before the test, so at least one runs even if that scene was already up. If the app quits
    // meanwhile, this returns without an error, and callers must not take a return as proof that
    // the scene is there.
    void RunUntilSettled(const std::string& name) {
        for (int i = 0; i < kSettleFrameLimit && !quit_; ++i) {
            Frame();
            if (SceneManager::ActiveSceneName() == name && SceneSettled()) return;
        }
        if (!quit_) Fail("scene " + Quote(name) + " did not start within " + std::to_string(kSettleFrameLimit) + " frames");
    }

    void Boot() {
        SceneManager::LoadScene(kFirstScene);
        RunUntilSettled(kFirstScene);
    }

    void LoadScene(const std::string& name) {
        // A name in the level configuration goes through the level service; other registered
        // scenes are loaded directly. Either way the wait below compares the active scene's name
        // with this same name.
        if (LevelService::ActiveConfiguration().Find(name)) {
            LevelService::LoadLevel(name);
        } else if (SceneManager::IsRegistered(name)) {
            SceneManager::LoadScene(name);
        } else {
            Fail("unknown scene " + Quote(name));
        }
        RunUntilSettled(name);
    }

    // Visits the widgets bound to `handler`, in the engine's object order, until `visit` returns
    // true. With `shownOnly` false, objects that are inactive in the hierarchy are visited too;
    // destroyed ones are skipped in both cases.
    template <class W>
    static void ForEachWidget(const std::string& handler, bool shownOnly, W&& visit) {
        for (GameObject* o : Engine::Instance().AllObjects()) {
            if (o->destroyed() || (shownOnly && !o->activeInHierarchy())) continue;
            for (const auto& c : o->components()) {
                auto* w = dynamic_cast<Widget*>(c.get());
                if (w && BoundTo(*w, handler) && visit(*w)) return;
            }
        }
    }

    // Taps as a player could: only shown, enabled and interactable buttons and toggles count. A
    // widget whose Tap returns false is passed over and the next one with the same handler is
    // tried, so the command fails only if no tap took effect.
    void Press(const std::string& handler) {
        bool done = false;
        ForEachWidget(handler, true, [&](Widget& w) {
            if (auto* b = dynamic_cast<Button*>(&w); b && b->interactable && b->enabled()) done = b->Tap();
            else if (auto* t = dynamic_cast<Toggle*>(&w); t && t->interactable && t->enabled()) done = t->Tap();
            return done;
        });
        if (!done) Fail("nothing to press bound to " + Quote(handler));
    }

    // A finger on the reference canvas: down, moved or lifted now, seen by the next frame's controls.
    void Touch(const std::string& cmd, const std::string& id, const std::string& x, const std::string& y) {
        auto finger = ParseInt(id);
        if (!finger) Fail(cmd + ": expected a whole number for the finger, got " + Quote(id));
        auto px = ParseFinite(x), py = ParseFinite(y);
        if (!px || !py) Fail(cmd + ": expected canvas coordinates, got " + Quote(x) + " " + Quote(y));
        const Vec2 p{static_cast<float>(*px), static_cast<float>(*py)};
        // The script has to keep each finger's story consistent: it goes down once, then may move,
        // and has to be down to be lifted. Breaking that order is an error and leaves the touch
        // state as it was.
        const bool down = touch_.IsDown(*finger);
        if (cmd == "touch-down") {
            if (down) Fail("touch-down: finger " + std::to_string(*finger) + " is already down");
            touch_.Down(*finger, p);
            return;
        }
        if (!down) Fail(cmd + ": finger " + std::to_string(*finger) + " is not down");
        if (cmd == "touch-move") touch_.Move(*finger, p);
        else touch_.Up(*finger, p);
    }

    // Calls the first matching button's Click directly, whether or not it is shown or
    // interactable; `press` is the command that respects both. The walk just records the button,
    // and the click happens after it has ended.
    void Click(const std::string& handler) {
        Button* found = nullptr;
        ForEachWidget(handler, false, [&](Widget& w) {
            found = dynamic_cast<Button*>(&w);
            return found != nullptr;
        });
        if (!found) Fail("no button bound to " + Quote(handler));
        found->Click();
    }

    void SetValue(const std::string& handler, const std::string& value) {
        Widget* found = nullptr;
        ForEachWidget(handler, false, [&](Widget& w) {
            // Buttons bound to the same handler are passed over, as they have no value to set.
            if (dynamic_cast<Toggle*>(&w) || dynamic_cast<Dropdown*>(&w) || dynamic_cast<Slider*>(&w)) found = &w;
            return found != nullptr;
        });
        if (!found) Fail("no toggle, drop-down or slider bound to " + Quote(handler));
        if (auto* t = dynamic_cast<Toggle*>(found)) {
            if (value != "0" && value != "1") Fail("set-value: a toggle takes 0 or 1, got " + Quote(value));
            t->setIsOn(value == "1");
        } else if (auto* d = dynamic_cast<Dropdown*>(found)) {
            auto i = ParseInt(value);
            // The size is cast to int before 1 is taken off in the message, so an empty drop-down
            // reports "0 to -1" and not a huge wrapped number.
            if (!i || *i < 0 || *i >= static_cast<std::int64_t>(d->options.size()))
                Fail("set-value: a drop-down of " + std::to_string(d->options.size()) + " options takes an index 0 to " +
                     std::to_string(static_cast<int>(d->options.size()) - 1) + ", got " + Quote(value));
            d->setValue(static_cast<int>(*i));
        } else if (auto* s = dynamic_cast<Slider*>(found)) {
            auto v = ParseFinite(value);
            if (!v) Fail("set-value: a slider takes a number, got " + Quote(value));
            s->setValue(static_cast<float>(*v));
        }
    }

    // input [N] CONTROL...: N frames (1 by default) with these controls of the player: move X Y, look X Y,
    // fire (held), fire-down, jump, back, key NAME, unsmoothed.
    void Input(const std::vector<std::string>& w) {
        std::size_t i = 1;
        std::int64_t count = 1;
        // A leading digit marks the count, as no control name starts with one. So `input 5` runs
        // five frames with neutral input, while `input -5` is reported as an unknown control.
        if (i < w.size() && !w[i].empty() && std::isdigit(static_cast<unsigned char>(w[i][0]))) {
            auto n = ParseInt(w[i]);
            if (!n || *n < 1 || *n > kMaxFrames) Fail("input: expected a count of frames from 1, got " + Quote(w[i]));
            count = *n;
            ++i;
        }
        engine::FrameInput in;
        // Reads the two numbers after the control at `i` and moves `i` past all three words. In
        // `input 30 move 0 1 fire`, `move` is word 2, the numbers are words 3 and 4, and parsing
        // goes on at word 5.
        auto axis = [&](const std::string& control) {
            if (i + 2 >= w.size()) Fail("input: " + control + " takes X and Y");
            auto x = ParseFinite(w[i + 1]), y = ParseFinite(w[i + 2]);
            if (!x || !y || std::abs(*x) > 1e6 || std::abs(*y) > 1e6)
                Fail("input: " + control + " takes two numbers, got " + Quote(w[i + 1]) + " " + Quote(w[i + 2]));
            i += 3;
            return Vec2{static_cast<float>(*x), static_cast<float>(*y)};
        };
        while (i < w.size()) {
            const std::string& c = w[i];
            if (c == "move") {
                in.move = axis(c);
            } else if (c == "look") {
                in.look = axis(c);
            } else if (c == "key") {
                if (i + 1 >= w.size()) Fail("input: key takes a key name");
                in.keyDown = w[i + 1];
                i += 2;
            } else {
                // The plain switches share one path: the name selects a field of `in`, and a null
                // pointer means the word is no control at all.
                bool* flag = c == "fire"         ? &in.fireHeld
                             : c == "fire-down"  ? &in.fireDown
                             : c == "jump"       ? &in.jumpDown
                             : c == "back"       ? &in.backKeyDown
                             : c == "unsmoothed" ? &in.lookUnsmoothed
                                                 : nullptr;
                if (!flag) Fail("input: unknown control " + Quote(c) + " (move, look, fire, fire-down, jump, back, key, unsmoothed)");
                *flag = true;
                ++i;
            }
        }
        // All words are parsed before the first frame, so a mistake late in the line runs none.
        // Each frame gets the same input, including the "down" flags: `input 3 jump` sends
        // jumpDown three times.
        for (std::int64_t k = 0; k < count && !quit_; ++k) {
            // The frame's back key and key go the way of the `back` and `key` commands' (one of each reaches it).
            pendingBack_ = pendingBack_ || in.backKeyDown;
            // A key queued by an earlier `key` command survives if this line names none, and goes
            // out with the first frame.
            if (!in.keyDown.empty()) pendingKey_ = in.keyDown;
            Frame(&in);
        }
    }

    // The shown object at the path w[at] holding a widget, the w[indexAt]-th of that path when given.
    static GameObject* WidgetAt(const std::vector<std::string>& w, std::size_t at, std::size_t indexAt) {
        // Places count from 0, so `tap PATH 1` means the second shown widget with that path, and
        // leaving the number out means the first.
        std::int64_t index = 0;
        if (indexAt < w.size()) {
            auto n = ParseInt(w[indexAt]);
            if (!n || *n < 0) Fail(w[0] + ": expected the widget's place among those of its path (0 or more), got " + Quote(w[indexAt]));
            index = *n;
        }
        std::vector<GameObject*> found = ShownWidgetObjectsAt(w[at]);
        if (index >= static_cast<std::int64_t>(found.size()))
            Fail(w[0] + ": no shown widget at " + Quote(w[at]) + (index > 0 ? " number " + std::to_string(index) : std::string()) +
                 " (" + std::to_string(found.size()) + " shown)");
        return found[static_cast<std::size_t>(index)];
    }

    // A player's tap on the widget: its button, else its toggle (nothing happens when it is not interactable).
    static void Tap(GameObject* o) {
        // A disabled button or toggle is silently left alone, like one a player taps in vain. Only
        // an object with neither component is an error in the script.
        if (auto* b = o->GetComponent<Button>(); b && b->enabled()) b->Tap();
        else if (auto* t = o->GetComponent<Toggle>(); t && t->enabled()) t->Tap();
        else if (!o->GetComponent<Button>() && !o->GetComponent<Toggle>()) Fail("tap: " + Quote(o->Path()) + " is no button or toggle");
    }

    // A player's pick of a drop-down's option, or drag of a slider to a value.
    static void PickOrSlide(const std::string& cmd, GameObject* o, const std::string& value) {
        if (cmd == "pick") {
            auto* d = o->GetComponent<Dropdown>();
            if (!d) Fail("pick: " + Quote(o->Path()) + " is no drop-down");
            // The value is checked before `interactable`, so a bad index is reported even when the
            // drop-down would have ignored the pick.
            auto i = ParseInt(value);
            if (!i || *i < 0 || *i >= static_cast<std::int64_t>(d->options.size()))
                Fail("pick: a drop-down of " + std::to_string(d->options.size()) + " options, got " + Quote(value));
            if (d->interactable) d->setValue(static_cast<int>(*i));
        } else {
            auto* s = o->GetComponent<Slider>();
            if (!s) Fail("slide: " + Quote(o->Path()) + " is no slider");
            auto v = ParseFinite(value);
            if (!v) Fail("slide: a slider takes a number, got " + Quote(value));
            if (s->interactable) s->setValue(static_cast<float>(*v));
        }
    }

    void Pref(const std::string& type, const std::string& key, const std::string& value) {
        auto& prefs = Engine::Instance().Prefs();
        if (type == "int") {
            auto v = ParseInt(value);
            // ParseInt yields a wider integer than the store takes; a value outside int's range is
            // refused here, not truncated by the cast.
            if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
                Fail("pref int: expected a whole number, got " + Quote(value));
            prefs.SetInt(key, static_cast<int>(*v));
        } else if (type == "float") {
            auto v = ParseFinite(value);
            // A finite double can still be too large for a float: 1e39 is refused, since float
            // ends near 3.4e38.
            if (!v || std::abs(*v) > std::numeric_limits<float>::max())
                Fail("pref float: expected a number, got " + Quote(value));
            prefs.SetFloat(key, static_cast<float>(*v));
        } else if (type == "string") {
            prefs.SetString(key, value);
        } else {
            Fail("pref: the type is int, float or string, got " + Quote(type));
        }
    }

    void Language(const std::string& name) {
        // The name is turned into a language and back, and must come out unchanged. This catches a
        // lookup that falls back to some other language for a name it does not know.
        SystemLanguage lang = SystemLanguageFromName(name);
        if (SystemLanguageName(lang) != name) Fail("unknown language " + Quote(name));
        // The device's setting; the string table reads it at its first lookup and keeps that table.
        Engine::Instance().SetLanguage(name);
    }

    void Kill(const std::vector<std::string>& w) {
        auto n = ParseInt(w[1]);
        if (!n || *n < 1) Fail("kill: expected a number of enemies of 1 or more, got " + Quote(w[1]));
        // The words may come in any order, and all are read before the first hit, so an unknown
        // one stops the command with no enemy harmed.
        bool head = false, explosion = false, other = false;
        for (std::size_t i = 2; i < w.size(); ++i) {
            if (w[i] == "head") head = true;
            else if (w[i] == "explosion") explosion = true;
            else if (w[i] == "other") other = true;
            else Fail("kill: unknown word " + Quote(w[i]) + " (head, explosion or other)");
        }
        // No frame runs between kills while live enemies remain: with three alive, `kill 3` hits
        // them all between two frames. Frames pass only when WaitForEnemy finds none.
        for (std::int64_t k = 0; k < *n; ++k) {
            CharacterDamage* enemy = WaitForEnemy(k, *n);
            if (!enemy) return;  // the app quit
            KillOne(*enemy, head, explosion, other);
        }
    }

    CharacterDamage* WaitForEnemy(std::int64_t killed, std::int64_t wanted) {
        // Two clocks run side by side: `game` adds the engine's own delta time, `real` the step.
        // The wait ends when either reaches the limit, so it still ends if delta time stays at 0.
        double game = 0.0, real = 0.0;
        while (true) {
            // Looked up afresh on every pass, since the frame just run may have added or removed
            // enemies.
            auto alive = LiveEnemies();
            if (!alive.empty()) return alive.front();
            if (quit_) return nullptr;
            if (game >= kKillWaitSeconds || real >= kKillWaitSeconds)
                Fail("no live enemy to kill within 60 s (killed " + std::to_string(killed) + " of " +
                     std::to_string(wanted) + ")");
            Frame();
            game += Time::deltaTime();
            real += step_;
        }
    }

    void KillOne(CharacterDamage& enemy, bool head, bool explosion, bool other) {
        GameObject* enemyObj = enemy.gameObject();
        const std::string path = enemyObj->Path();
        // With `other` the hit has no attacker and is not credited to the player.
        FPSPlayer* player = other ? nullptr : FindPlayer();
        GameObject* attacker = player ? player->gameObject() : nullptr;
        LocationDamage* part = nullptr;
        for (LocationDamage* l : HitLocationsOf(enemy)) {
            // A hit location with a non-empty `headShot` counts as the head. The first location of
            // the wanted kind is taken, and its factor must be above zero because the damage is
            // divided by it below.
            bool isHead = !l->headShot.empty();
            if (isHead == head && l->damageFactor > 0.0f) {
                part = l;
                break;
            }
        }
        if (head && !part) Fail("enemy " + Quote(path) + " has no head to hit");
        const Vec3 target = part ? part->gameObject()->position() : enemyObj->position();
        // Without an attacker the hit starts 2 units from the target along negative z: a target at
        // (5, 0, 3) is hit from (5, 0, 1), in direction (0, 0, 1). A player's hit starts at the
        // main camera when there is one.
        Vec3 from = attacker ? attacker->position() : target + Vec3{0.0f, 0.0f, -2.0f};
        if (!other) {
            if (GameObject* cam = MainCamera()) from = cam->position();
        }
        Vec3 dir = (target - from).Normalized();
        // A normalized vector has length 1, so anything under 0.5 means the two points gave no
        // usable direction, as when they coincide; a fixed one stands in.
        if (dir.Length() < 0.5f) dir = Vec3{0.0f, 0.0f, 1.0f};
        const bool isPlayer = !other;
        // At least a million, or ten times the hit points if that is more: 100 points give
        // 1000000, 200000 points give 2000000.
        float lethal = std::max(1.0e6f, enemy.hitPoints * 10.0f);
        // Dividing by the factor cancels a part that multiplies by it: with a factor of 2 the part
        // is given 500000 for a lethal 1000000. An enemy without a matching part takes the damage
        // directly.
        if (part) {
            part->ApplyDamage(lethal / part->damageFactor, dir, from, attacker, isPlayer, explosion);
        } else {
            enemy.ApplyDamage(lethal, dir, from, attacker, isPlayer, explosion);
        }
        // Death has to show at once, without a frame in between; otherwise the next search would
        // return the same enemy and the count would be wrong.
        if (!enemy.dead()) Fail("the hit did not kill " + Quote(path));
    }

    void Autoplay(double seconds) {
        // The bot lives for this one command, so the totals in the log line start from zero each
        // time.
        Autoplayer bot;
        const std::int64_t frames = FramesFor(seconds);
        std::int64_t ran = 0;
        for (; ran < frames && !quit_; ++ran) {
            // Tested before each frame, so a mission that is already over costs no frame and the
            // line reports 0.
            if (Autoplayer::MissionOver()) break;
            engine::FrameInput in = bot.Think();
            Frame(&in);
        }
        std::ostringstream line;
        line << "autoplay: " << ran << " frames, " << bot.roundsFired() << " rounds, " << bot.grenadesThrown()
             << " grenades, " << bot.packsUsed() << " health packs" << (Autoplayer::MissionOver() ? ", mission over" : "");
        Log::Info(line.str());
    }

    std::ostream& out_;
    FrameDriver& driver_;
    // Lasts for the whole session because `gui-press` and `gui-type` check against the last
    // frame's pass and queue for the next.
    HeadlessGui gui_;
    touch::TouchControls touch_;
    StateDumper dumper_;
    double step_;  // seconds per frame: --step, then the script's `step`
    bool pendingBack_ = false;
    std::string pendingKey_;  // a key that goes down in the next frame, by name
    bool quit_ = false;
};

namespace {

// One line of a script: false after an error, reported on `err` as "WHERE: MESSAGE".
bool ExecuteLine(Session& session, const std::string& line, const std::string& where, std::ostream& out,
                 std::ostream& err) {
    ScriptLine parsed = TokenizeLine(line);
    try {
        // Tokenizer errors are thrown too, so they are reported in the same form as a command's. A
        // line without words does nothing and counts as success.
        if (!parsed.error.empty()) Fail(parsed.error);
        if (!parsed.words.empty()) session.Execute(parsed.words);
        return true;
    } catch (const ScriptError& e) {
        // Output written so far goes out before the message, which keeps the two streams in order
        // when both end in one terminal.
        out.flush();
        err << where << ": " << e.what() << "\n";
        err.flush();
        return false;
    }
}

}  // namespace

int ScriptRunner::Run(std::istream& script, const std::string& sourceName, FrameDriver& driver) {
    CountDeathsOnce();
    // The screen size is set before the first line, so that even a script's first command works
    // with the layout the options ask for.
    driver.SetScreen(options_.windowWidth, options_.windowHeight);
    Session session(options_, out_, driver);
    std::string line;
    int lineNo = 0;
    // Quit is tested before reading, so no further line is taken from the stream once the game has
    // asked to stop. That ending counts as success.
    while (!session.quit() && std::getline(script, line)) {
        ++lineNo;
        if (lineNo == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // a UTF-8 byte-order mark
        if (!ExecuteLine(session, line, sourceName + ":" + std::to_string(lineNo), out_, err_)) return kExitScriptError;
    }
    out_.flush();
    // An ordinary end of the script sets the eof and fail bits; the bad bit means that the reading
    // itself broke.
    if (script.bad()) {
        err_ << "hundred-missions: --script: cannot read '" << sourceName << "' (stopped after line " << lineNo
             << ")\n";
        err_.flush();
        return kExitBadOption;
    }
    return kExitOk;
}

// Unlike ScriptRunner::Run this leaves the screen size alone, since the console joins a game that
// is already running.
ScriptConsole::ScriptConsole(const AppOptions& options, std::ostream& out, std::ostream& err, FrameDriver& driver)
    : out_(out), err_(err), session_(std::make_unique<Session>(options, out, driver)) {
    CountDeathsOnce();
}

// Defined here because the header only declares Session, and unique_ptr needs the complete type to
// delete it.
ScriptConsole::~ScriptConsole() = default;

// An error ends only this line: the session, with its fingers, pending keys and step, carries on
// with the next call.
bool ScriptConsole::Execute(const std::string& line) {
    return ExecuteLine(*session_, line, "console", out_, err_);
}

bool ScriptConsole::quit() const { return session_->quit(); }

}  // namespace hm::app
