#include "app/web/WebApp.h"

#include <emscripten.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/FrameBenchScene.h"
#include "app/HeadlessGui.h"
#include "app/Runner.h"
#include "app/StateDump.h"
#include "app/touch/CanvasHit.h"
#include "app/touch/TouchControls.h"
#if HM_WEB_DRAW
#include "app/web/view/WebView.h"
#endif
#include "engine/engine.h"
#include "platform/gui.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "scenes/Game.h"

// The page's side of two notices (web/shell.js).
EM_JS(void, hm_page_keyboard, (int wanted), { if (window.hundredMissions) window.hundredMissions.keyboard(!!wanted); });
EM_JS(void, hm_page_quit, (), { if (window.hundredMissions) window.hundredMissions.quit(); });

namespace hm::web {

namespace {

// The immediate-mode screens drawn into the page's window and recorded for the dump and the runner's
// commands in one pass: a button acts when either the window or a queued press pressed it; a field takes
// the window's typing, then the typing the phone's keyboard queued.
class DrawnAndRecorded : public ImmediateGui {
public:
    DrawnAndRecorded(ImmediateGui& window, app::HeadlessGui& recorded) : window_(window), recorded_(recorded) {}
    void Label(std::string_view text) override {
        window_.Label(text);
        recorded_.Label(text);
    }
    bool Button(std::string_view text) override {
        const bool tapped = window_.Button(text);
        return recorded_.Button(text) || tapped;
    }
    std::string TextField(std::string_view text) override { return recorded_.TextField(window_.TextField(text)); }
    void BeginHorizontal() override {
        window_.BeginHorizontal();
        recorded_.BeginHorizontal();
    }
    void EndHorizontal() override {
        window_.EndHorizontal();
        recorded_.EndHorizontal();
    }

private:
    ImmediateGui& window_;
    app::HeadlessGui& recorded_;
};

// A tab in the background gets no animation frames; the first frame back is not a leap in game time.
constexpr double kLongestFrameSeconds = 0.1;

class WebApp {
public:
    explicit WebApp(const app::AppOptions& options) : console_(options, std::cout, std::cerr, driver_) {}

    void Frame() {
        const double now = emscripten_get_now() / 1000.0;
        const double dt = std::clamp(now - last_, 1.0 / 1000.0, kLongestFrameSeconds);
        last_ = now;
        auto& engine = engine::Engine::Instance();
        engine::FrameInput in;
        touch.Apply(in);
        in.backKeyDown = std::exchange(back_, false);
        engine.SetFrameInput(in);
        engine.RunFrame(static_cast<float>(dt));
#if HM_WEB_DRAW
        view.Draw(touch, [this](ImmediateGui* window) { DrawGui(window); });
#else
        DrawGui(nullptr);
#endif
        // A text field on screen brings up the phone's keyboard.
        const bool typing = gui_.LastFrameFieldCount() > 0;
        if (typing != keyboard_) {
            keyboard_ = typing;
            hm_page_keyboard(typing);
        }
        if (engine.QuitRequested() || console_.quit()) {
            Log::Info("web: the game has quit");
            emscripten_cancel_main_loop();
            hm_page_quit();
        }
    }

    void Back() { back_ = true; }
    void Shown(bool shown) {
        if (shown == shown_) return;
        shown_ = shown;
        touch.CancelAll();
        Log::Info(shown ? "web: the page is shown again: app resumed" : "web: the page is hidden: app paused");
        engine::Engine::Instance().SendApplicationPause(!shown);
        last_ = emscripten_get_now() / 1000.0;
    }
    void Type(std::string text) {
        gui_.QueueTyping(0, std::move(text));
#if HM_WEB_DRAW
        view.WindowTyped();
#endif
    }
    const std::string& Dump() {
        dump_ = dumper_.Dump(&gui_).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        return dump_;
    }
    bool Command(const std::string& line) { return console_.Execute(line); }

    touch::TouchControls touch;
#if HM_WEB_DRAW
    WebView view;
#endif

private:
    // The immediate-mode screens of this frame, recorded, and drawn into `window` when the page draws.
    void DrawGui(ImmediateGui* window) {
        gui_.BeginFrame();
        if (window) {
            DrawnAndRecorded both(*window, gui_);
            engine::Engine::Instance().DrawGui(both);
        } else {
            engine::Engine::Instance().DrawGui(gui_);
        }
        gui_.EndFrame();
    }

    app::HeadlessFrameDriver driver_;
    app::ScriptConsole console_;
    app::HeadlessGui gui_;
    app::StateDumper dumper_;
    std::string dump_;
    double last_ = emscripten_get_now() / 1000.0;
    bool back_ = false;
    bool shown_ = true;
    bool keyboard_ = false;
};

std::unique_ptr<WebApp> g_app;

}  // namespace

void RunWebApp(const app::AppOptions& options) {
    g_app = std::make_unique<WebApp>(options);
    app::RegisterFrameBenchScene();  // for the page test's frame times
#if HM_WEB_DRAW
    g_app->view.Open();
#endif
    SceneManager::LoadScene(kFirstScene);
    emscripten_set_main_loop([] { g_app->Frame(); }, 0, true);
    __builtin_unreachable();  // the browser's frames go on from here
}

}  // namespace hm::web

// What the page calls. Points are on the 1280x720 reference canvas (the page maps its screen to it).
extern "C" {

// A finger: kind 0 down, 1 moved, 2 lifted, 3 cancelled (the browser took it over: no tap).
EMSCRIPTEN_KEEPALIVE void hm_web_touch(int kind, double id, float x, float y) {
    if (!hm::web::g_app) return;
    auto& t = hm::web::g_app->touch;
    const auto finger = static_cast<hm::touch::TouchControls::FingerId>(id);
#if HM_WEB_DRAW
    using Event = hm::web::WebView::FingerEvent;
    const Event event = kind == 0 ? Event::Down : kind == 1 ? Event::Move : kind == 2 ? Event::Up : Event::Cancel;
    if (hm::web::g_app->view.WindowFinger(event, finger, {x, y})) return;
#endif
    switch (kind) {
        case 0: t.Down(finger, {x, y}); break;
        case 1: t.Move(finger, {x, y}); break;
        case 2: t.Up(finger, {x, y}); break;
        default: t.Cancel(finger); break;
    }
}

// The phone's back gesture or button: the game's back key in the next frame.
EMSCRIPTEN_KEEPALIVE void hm_web_back() {
    if (hm::web::g_app) hm::web::g_app->Back();
}

// The tab hidden (0) or shown again (1): the app's pause notice and its resume.
EMSCRIPTEN_KEEPALIVE void hm_web_shown(int shown) {
    if (hm::web::g_app) hm::web::g_app->Shown(shown != 0);
}

// The text typed on the phone's keyboard, for the text field on screen.
EMSCRIPTEN_KEEPALIVE void hm_web_type(const char* text) {
    if (hm::web::g_app && text) hm::web::g_app->Type(text);
}

// The state as the runner's dump (JSON); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* hm_web_dump() { return hm::web::g_app ? hm::web::g_app->Dump().c_str() : "null"; }

// Where the shown widget bound to `handler` is on the canvas, as "X Y" (its centre), or else the button
// of the immediate-mode screen labelled so; "" when there is neither.
EMSCRIPTEN_KEEPALIVE const char* hm_web_where(const char* handler) {
    static std::string where;
    where.clear();
    const std::string_view name = handler ? handler : "";
    auto c = hm::touch::WidgetCentre(name);
#if HM_WEB_DRAW
    if (!c && hm::web::g_app) c = hm::web::g_app->view.WindowButtonCentre(name);
#endif
    if (c) where = std::to_string(c->x) + " " + std::to_string(c->y);
    return where.c_str();
}

// One line of the runner's script language between two frames; 0 when it ran, 3 after an error.
EMSCRIPTEN_KEEPALIVE int hm_web_command(const char* line) {
    if (!hm::web::g_app || !line) return hm::app::kExitScriptError;
    return hm::web::g_app->Command(line) ? hm::app::kExitOk : hm::app::kExitScriptError;
}

}  // extern "C"
