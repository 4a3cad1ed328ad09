// The desktop front-end: the window, the frame loop, keyboard and mouse standing in for the phone, the
// drawing of the world and the canvas, sound, and the script driver of the window mode.
#include "app/desktop/Desktop.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/HeadlessGui.h"
#include "app/Runner.h"
#include "app/SceneQuery.h"
#include "app/ScriptRecorder.h"
#include "app/StateDump.h"
#include "app/desktop/Canvas.h"
#include "app/desktop/ImGuiScreen.h"
#include "app/desktop/InterfaceLayer.h"
#include "app/desktop/KeyBindings.h"
#include "app/desktop/Screenshot.h"
#include "app/desktop/Synth.h"
#include "app/desktop/WorldRenderer.h"
#include "app/render/RenderList.h"
#include "armory/WeaponEquipManager.h"
#include "engine/engine.h"
#include "menus/PlayerSettings.h"
#include "mission/HealthButton_Script.h"
#include "mission/LevelManager.h"
#include "platform/device.h"
#include "platform/effects.h"
#include "platform/fpskit.h"
#include "platform/layout.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"
#include "scenes/Game.h"
#include "scenes/MissionHud.h"
#include "scenes/MissionOverlay.h"

namespace hm::desktop {
namespace {

// Look movement per pixel of mouse motion: one pointer unit per pixel (the kit turns 0.1 degree x
// sensitivity per unit).
constexpr float kLookPerPixel = 1.0f;

using Clock = std::chrono::steady_clock;

// One of the mission's menus or panels is up (pause, settings, weapons, won, lost, a modal dialog).
bool MissionMenuShown() {
    MissionOverlay* overlay = MissionOverlay::Running();
    return overlay && overlay->MenuShown();
}

// A mission is being played: a live player, game time running and no menu up.
bool MissionRunning() {
    FPSPlayer* p = app::FindPlayer();
    return p && !p->dead() && Time::timeScale() > 0.0f && !MissionMenuShown();
}

// The game's fixed step: a frame of its frame rate; without one, of 60 frames a second.
double StepSeconds() {
    const int target = Device::targetFrameRate();
    return 1.0 / (target > 0 ? std::clamp(target, 1, 1000) : 60);
}

// The log line of a change of the pointer's capture, with the rounds of the gun in hand (a click that
// reached the gun while the pointer was free would show as fewer rounds at the next capture).
std::string CaptureLine(bool captured) {
    std::string line = captured ? "desktop: pointer captured" : "desktop: pointer released";
    PlayerWeapons* pw = app::FindPlayerWeapons();
    if (WeaponBehavior* gun = pw ? pw->Current() : nullptr; gun && gun->haveWeapon && gun->doReload)
        line += " (" + gun->displayName + ": " + std::to_string(gun->bulletsLeft) + " + " + std::to_string(gun->ammo) + ")";
    return line;
}

class App {
public:
    explicit App(const app::AppOptions& options) : options_(options) {}
    ~App() { Close(); }

    // Returns 0, or the exit code of a failure (already reported).
    int Open();
    void Close();

    // Gives the open window the size the options ask for (1280x720 unless told otherwise).
    void ApplyWindowSize();
    void ResizeWindow(int width, int height);
    // Interactive play until the window closes or the game quits: BeginInteractive, RunIteration paced
    // at the frame rate until it returns false, EndInteractive.
    int RunInteractive();
    // The first scene, and with --record the script's header. Returns 0, or the exit code of a failure.
    int BeginInteractive();
    // One iteration of interactive play: the window's events, the game's frames that are due at the
    // fixed step of its frame rate (real time accumulates; the game advances in whole steps), and the
    // drawing of the latest state. False once the window was closed or the game quit.
    bool RunIteration();
    // The end of interactive play: with --record the script is completed and the final state dumped
    // on standard output.
    void EndInteractive();
    // One frame of the window mode driven by a script.
    void ScriptedFrame(double step);
    bool SaveScreenshot(const std::filesystem::path& file);
    void PrintFrameStats() const;

private:
    void PumpEvents(bool playerInput);
    void DrawFrame();
    // A drawn frame is put on screen in ShowDrawn: once the next frame's world has been handed to the
    // renderer (so the drawing of one overlaps the preparing of the other), or before the loop waits.
    void Present();
    void ShowDrawn();
    void AfterFrame();
    void UpdateCapture(bool playerInput);
    void KeyDown(const SDL_KeyboardEvent& k);
    bool TapBound(std::string_view handler);
    void RecordWidget(const Canvas::Change& change);
    void RunStep(double step);
    engine::FrameInput TakeInput();
    void Pace(Clock::time_point start);
    void ApplyWindowSettings();
    void RecordFrameTime(Clock::time_point start);
    bool SceneJustSwitched();

    const app::AppOptions& options_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    bool imgui_ = false;
    bool sdl_ = false;
    render::RenderList scene_;
    WorldRenderer world_;
    InterfaceLayer layer_;
    Canvas canvas_;
    ImGuiScreen gui_;
    AudioOut audio_;
    CanvasPlacement placement_;
    KeyBindings keys_;
    bool fullscreen_ = false;
    int swapInterval_ = -100;
    bool drawnNotShown_ = false;
    std::string drawnScene_;

    bool quit_ = false;
    bool captured_ = false;
    bool focused_ = true;
    bool missionRunning_ = false;
    Vec2 look_;
    bool fireDown_ = false, jumpDown_ = false, backDown_ = false;
    // The button that was down when the pointer was captured (a click on Resume) fires nothing until let go.
    bool fireHeldOver_ = false;
    std::string keyDownName_;  // the last key that went down, for the key settings
    // The fixed-step loop: real time not yet run as game steps, the last iteration's start, the step
    // the recording runs at.
    double accumulator_ = 0.0;
    Clock::time_point lastIteration_;
    bool firstDrawn_ = false;
    double recordedStep_ = 0.0;
    app::ScriptRecorder recorder_;
    // Every frame's time (run + draw), what the world's drawing of it sent and the fight's particles alive.
    struct FrameRecord {
        float ms = 0.0f;
        int drawCalls = 0;
        long triangles = 0;
        int particles = 0;
    };
    std::vector<FrameRecord> frames_;
    FrameRecord frame_;
};

int App::Open() {
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // A window needs a display: unless the player chose SDL's video driver, try only X11 and Wayland, so
    // that without either SDL does not fall back to a driver that shows nothing (offscreen, KMSDRM, dummy).
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); !chosen || !*chosen)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr,
                     "hundred-missions: no display found (%s). Run with --headless --script FILE to play without a "
                     "window.\n",
                     SDL_GetError());
        return 1;
    }
    sdl_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The world is drawn off screen with a depth and stencil buffer of its own and then put into the
    // window, whose own has none: a software renderer fills a window without them on its fast path.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    window_ = SDL_CreateWindow("Hundred Missions", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::fprintf(stderr,
                     "hundred-missions: no display found (%s). Run with --headless --script FILE to play without a "
                     "window.\n",
                     SDL_GetError());
        return 1;
    }
    SDL_SetWindowMinimumSize(window_, 320, 180);
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        std::fprintf(stderr,
                     "hundred-missions: cannot create an OpenGL 3.3 core context (%s). Run with --headless --script "
                     "FILE to play without a window.\n",
                     SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        Log::Info(std::string("desktop: OpenGL ") + (version ? version : "?") + " on " + (renderer ? renderer : "?"));
    }

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    imgui_ = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini left in the player's folder
    ImGuiScreen::ApplyStyle();
    if (!LoadCanvasFonts()) Log::Warning("desktop: DejaVu Sans not found; Cyrillic text will not show");
    ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
    ImGui_ImplOpenGL3_Init("#version 330");

    std::string error;
    if (!world_.Init(&error, false)) {
        std::fprintf(stderr, "hundred-missions: the OpenGL renderer failed to start (%s).\n", error.c_str());
        return 1;
    }
    if (!audio_.Open()) Log::Info(std::string("desktop: no sound output (") + SDL_GetError() + ")");
    return 0;
}

void App::Close() {
    audio_.Close();
    if (gl_) {
        world_.Shutdown();
        layer_.Release();
        canvas_.ReleaseGl();
        if (imgui_) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
        }
    }
    if (imgui_) ImGui::DestroyContext();
    imgui_ = false;
    if (gl_) SDL_GL_DeleteContext(gl_);
    gl_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdl_) SDL_Quit();
    sdl_ = false;
}

void App::ApplyWindowSize() { ResizeWindow(options_.windowWidth, options_.windowHeight); }

void App::ResizeWindow(int width, int height) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w == width && h == height) return;
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void App::KeyDown(const SDL_KeyboardEvent& k) {
    if (k.repeat) return;
    keyDownName_ = SDL_GetKeyName(k.keysym.sym);
    if (KeyBindings::SettingsWaitForKey()) return;  // the new key of a control, Escape to keep the old one
    if (k.keysym.sym == SDLK_F11) {
        const int fullscreen = PlayerSettings::Fullscreen() ? 0 : 1;
        if (recorder_.recording()) recorder_.Command({"pref", "int", PlayerSettings::kFullscreen, std::to_string(fullscreen)});
        PlayerPrefs::SetInt(PlayerSettings::kFullscreen, fullscreen);
        return;
    }
    // The player's key as the game's original key of the same control (the settings' key bindings).
    const SDL_Keycode key = keys_.AsOriginal(k.keysym.sym);
    switch (key) {
        case SDLK_ESCAPE:
            // An open drop-down list closes; otherwise this is the device back key.
            if (canvas_.dropdownOpen()) canvas_.ResetPointer();
            else backDown_ = true;
            break;
        case SDLK_SPACE:
            jumpDown_ = true;
            break;
        case SDLK_g:
            TapBound(HM_METHOD(WeaponEquipManager, ThrowGrenade).Name());
            break;
        case SDLK_h:
            TapBound(HM_METHOD(HealthButton_Script, addhealth).Name());
            break;
        case SDLK_r:
            if (captured_) TapBound(HM_METHOD(MissionHud, Reload).Name());  // the HUD's reload button
            break;
        case SDLK_i:
        case SDLK_TAB:
            // The HUD's weapons button (its panel stops the game and frees the pointer).
            TapBound(HM_METHOD(LevelManager, InventoryButtonPressed).Name());
            break;
        case SDLK_q:
        case SDLK_e: {
            bool right = key == SDLK_e;
            const std::string handler = HM_METHOD(WeaponEquipManager, SwitchWeapon).Name(right);
            if (!TapBound(handler) && !app::AnyButtonBoundTo(handler) && MissionRunning()) {
                // A scene without the switch buttons still lets the player change guns.
                if (PlayerWeapons* pw = app::FindPlayerWeapons()) {
                    if (recorder_.recording()) recorder_.Command({"switch-weapon", right ? "next" : "previous"});
                    pw->SwitchWeapon(right);
                }
            }
            break;
        }
        default:
            break;
    }
}

// Taps the first shown, interactable button bound to `handler`, as the key of the HUD's button does.
bool App::TapBound(std::string_view handler) {
    Button* b = app::TappableButtonBoundTo(handler);
    if (!b) return false;
    RecordWidget({Canvas::Change::Kind::Tap, b->gameObject(), 0.0f});
    return b->Tap();
}

// A tap, pick or drag as the runner's `tap PATH`, `pick PATH INDEX` or `slide PATH VALUE`, with the
// widget's place among the shown ones of its path when it is not the first.
void App::RecordWidget(const Canvas::Change& change) {
    if (!recorder_.recording() || !change.object) return;
    const std::string path = change.object->Path();
    std::vector<std::string> words;
    switch (change.kind) {
        case Canvas::Change::Kind::Tap: words = {"tap", path}; break;
        case Canvas::Change::Kind::Pick: words = {"pick", path, std::to_string(static_cast<int>(change.value))}; break;
        case Canvas::Change::Kind::Slide: words = {"slide", path, app::ScriptRecorder::Decimal(change.value)}; break;
    }
    const std::vector<GameObject*> same = app::ShownWidgetObjectsAt(path);
    const auto at = std::find(same.begin(), same.end(), change.object) - same.begin();
    if (at > 0) words.push_back(std::to_string(at));
    recorder_.Command(words);
}

void App::ApplyWindowSettings() {
    keys_.Load();
    const bool want = PlayerSettings::Fullscreen();
    if (want == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        Log::Info(want ? "desktop: full screen" : "desktop: in a window");
    } else {
        Log::Warning(std::string("desktop: cannot change to full screen (") + SDL_GetError() + ")");
    }
    fullscreen_ = want;
}

void App::PumpEvents(bool playerInput) {
    ImGuiIO& io = ImGui::GetIO();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
                if (!playerInput) break;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && focused_) {
                    focused_ = false;
                    Log::Info("desktop: the window lost the focus: app paused");
                    if (recorder_.recording()) recorder_.Command({"app-pause"});
                    engine::Engine::Instance().SendApplicationPause(true);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !focused_) {
                    focused_ = true;
                    Log::Info("desktop: the window has the focus again: app resumed");
                    if (recorder_.recording()) recorder_.Command({"app-resume"});
                    engine::Engine::Instance().SendApplicationPause(false);
                }
                break;
            case SDL_KEYDOWN:
                if (playerInput && !io.WantTextInput) KeyDown(e.key);
                break;
            case SDL_MOUSEMOTION:
                if (!playerInput) break;
                if (captured_) {
                    look_.x += static_cast<float>(e.motion.xrel) * kLookPerPixel;
                    look_.y -= static_cast<float>(e.motion.yrel) * kLookPerPixel;
                } else {
                    canvas_.PointerMove(placement_.ToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (!playerInput || e.button.button != SDL_BUTTON_LEFT) break;
                if (captured_) fireDown_ = true;
                else if (!io.WantCaptureMouse)
                    canvas_.PointerDown(placement_.ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (!playerInput || e.button.button != SDL_BUTTON_LEFT) break;
                fireHeldOver_ = false;
                if (!captured_)
                    canvas_.PointerUp(placement_.ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            default:
                break;
        }
    }
}

void App::UpdateCapture(bool playerInput) {
    missionRunning_ = MissionRunning();
    bool want = playerInput && focused_ && missionRunning_;
    if (want != captured_) {
        captured_ = want;
        Log::Info(CaptureLine(want));
        fireHeldOver_ = want && (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
        SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
        canvas_.ResetPointer();
        look_ = {};
        ImGuiIO& io = ImGui::GetIO();
        if (want) io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
        else io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
    }
}

void App::DrawFrame() {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    if (ww <= 0 || wh <= 0 || dw <= 0 || dh <= 0) return;
    layout::SetScreenSize(static_cast<float>(ww), static_cast<float>(wh));
    placement_ = CanvasPlacement::Current();

    // The world and the canvas fill the whole window.
    PixelRect view;
    view.w = dw;
    view.h = dh;
    glViewport(0, 0, dw, dh);
    glDisable(GL_SCISSOR_TEST);
    render::Gather(scene_);
    // The last frame is still in the window's back buffer: it goes on screen before anything is drawn
    // there, at the latest once this frame's world is drawing off screen and its interface laid out.
    if (!world_.DrawsOffScreen(scene_, view)) ShowDrawn();
    world_.DrawWorld(scene_, view);
    frame_.drawCalls = world_.drawCalls();
    frame_.triangles = world_.trianglesDrawn();
    frame_.particles = effects::LiveParticles(Time::time());

    // The interface is laid out while the world is being drawn, and put over it once it is in the view.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    Canvas::Frame f;
    f.placement = placement_;
    f.missionRunning = missionRunning_;
    canvas_.Draw(ImGui::GetBackgroundDrawList(), f, scene_.ui);
    gui_.BeginFrame(placement_.scale);
    engine::Engine::Instance().DrawGui(gui_);
    gui_.EndFrame();
    ImGui::Render();
    ShowDrawn();
    // An interface that holds still is laid over the world from a layer, over the part of the view it
    // covers (a fade at its end goes into the world's scaling and the layer's laying); else it is drawn
    // straight over it.
    const bool layered = layer_.Update(*ImGui::GetDrawData(), dw, dh, world_.ScalesIntoView());
    world_.Present(view, layered ? layer_.fade() : Color{0, 0, 0, 0});
    if (layered) {
        layer_.Draw();
    } else {
        glViewport(0, 0, dw, dh);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
}

void App::Present() {
    glFlush();  // its drawing starts now
    drawnNotShown_ = true;
}

void App::ShowDrawn() {
    if (!drawnNotShown_) return;
    drawnNotShown_ = false;
    int vs = std::clamp(Device::vSyncCount(), 0, 4);
    if (vs != swapInterval_) {
        swapInterval_ = vs;
        if (SDL_GL_SetSwapInterval(vs) != 0 && vs > 1) SDL_GL_SetSwapInterval(1);
    }
    SDL_GL_SwapWindow(window_);
}

void App::AfterFrame() {
    audio_.Pump();
    if (engine::Engine::Instance().QuitRequested() || Device::quitRequested()) quit_ = true;
}

bool App::SceneJustSwitched() {
    // A scene that came in at the end of this frame has not started yet (its labels are not filled in,
    // its panels not arranged): the window keeps showing the last frame until the next one.
    const std::string& name = SceneManager::ActiveSceneName();
    if (name == drawnScene_) return false;
    drawnScene_ = name;
    return true;
}

void App::RecordFrameTime(Clock::time_point start) {
    frame_.ms = std::chrono::duration<float, std::milli>(Clock::now() - start).count();
    frames_.push_back(frame_);
    frame_ = FrameRecord{};
}

int App::RunInteractive() {
    if (int rc = BeginInteractive(); rc != app::kExitOk) return rc;
    while (true) {
        const auto start = Clock::now();
        if (!RunIteration()) break;
        Pace(start);
    }
    EndInteractive();
    return app::kExitOk;
}

int App::BeginInteractive() {
    if (!options_.recordPath.empty()) {
        std::string error;
        if (!recorder_.Open(options_.recordPath, &error)) {
            std::fprintf(stderr, "hundred-missions: --record: %s\n", error.c_str());
            return app::kExitBadOption;
        }
        app::InstallDeathCounter();  // the dump's count of deaths, as a replay's runner keeps it
        recordedStep_ = StepSeconds();
        recorder_.Start(recordedStep_, options_.seed, SystemLanguageName(Device::systemLanguage()), options_.dataDir);
        canvas_.onChange = [this](const Canvas::Change& change) { RecordWidget(change); };
        gui_.onCommand = [this](const std::vector<std::string>& command) { recorder_.GuiCommand(command); };
    }
    SceneManager::LoadScene(kFirstScene);
    lastIteration_ = Clock::now();
    accumulator_ = StepSeconds();  // the first iteration runs the first frame
    return app::kExitOk;
}

engine::FrameInput App::TakeInput() {
    engine::FrameInput in;
    if (captured_ && !ImGui::GetIO().WantTextInput) {
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        float x = static_cast<float>(keys_.Held("right", keys) - keys_.Held("left", keys));
        float y = static_cast<float>(keys_.Held("forward", keys) - keys_.Held("back", keys));
        in.move = {x, y};
        in.look = look_;
        in.lookUnsmoothed = !PlayerSettings::MouseSmoothing();
        in.fireHeld = !fireHeldOver_ && (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
        in.fireDown = fireDown_;
        in.jumpDown = jumpDown_;
    }
    in.backKeyDown = backDown_;
    in.keyDown = std::move(keyDownName_);
    keyDownName_.clear();
    look_ = {};
    fireDown_ = jumpDown_ = backDown_ = false;
    return in;
}

void App::RunStep(double step) {
    if (recorder_.recording() && step != recordedStep_) {
        recorder_.Command({"step", app::ScriptRecorder::Decimal(step)});
        recordedStep_ = step;
    }
    engine::FrameInput in = TakeInput();
    if (recorder_.recording()) recorder_.Frame(in);
    engine::Engine::Instance().SetFrameInput(in);
    engine::Engine::Instance().RunFrame(static_cast<float>(step));
    UpdateCapture(true);
    if (engine::Engine::Instance().QuitRequested() || Device::quitRequested()) quit_ = true;
}

bool App::RunIteration() {
    const auto start = Clock::now();
    // A stall (a dragged window) is not a leap in game time: at most a tenth of a second is caught up.
    accumulator_ += std::min(std::chrono::duration<double>(start - lastIteration_).count(), 0.1);
    lastIteration_ = start;

    ApplyWindowSettings();
    PumpEvents(true);
    if (quit_) return false;
    // The one-frame input (a key, a click, the look's movement) waits for the next step when none is due.
    for (double step = StepSeconds(); accumulator_ >= step && !quit_; step = StepSeconds()) {
        accumulator_ -= step;
        RunStep(step);
    }

    if (!SceneJustSwitched()) {
        DrawFrame();
        if (!firstDrawn_ && !options_.screenshotPath.empty()) SaveScreenshot(options_.screenshotPath);
        firstDrawn_ = true;
        Present();
    }
    AfterFrame();
    RecordFrameTime(start);
    return !quit_;
}

void App::Pace(Clock::time_point start) {
    // The iterations' pacing: the game's target frame rate; without one, the display's rate (a swap that
    // waits for the display paces itself, and the cap only matters where it does not, as on a virtual
    // display), else 60.
    int target = Device::targetFrameRate();
    if (target <= 0) {
        SDL_DisplayMode mode{};
        int refresh = SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0
                          ? mode.refresh_rate
                          : 0;
        target = refresh > 0 ? refresh : 60;
        if (swapInterval_ > 0) target = target + target / 10;
    }
    auto period = std::chrono::duration<double>(1.0 / std::clamp(target, 1, 1000));
    auto wake = start + std::chrono::duration_cast<Clock::duration>(period);
    if (Clock::now() < wake) {
        ShowDrawn();
        std::this_thread::sleep_until(wake);
    }
}

void App::EndInteractive() {
    if (!recorder_.recording()) return;
    recorder_.Finish();
    // The state the script's closing dump replays to (the immediate-mode screens as drawn after the last frame).
    app::HeadlessGui gui;
    gui.BeginFrame();
    engine::Engine::Instance().DrawGui(gui);
    gui.EndFrame();
    std::cout << app::StateDumper().Dump(&gui).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
              << "\n";
    std::cout.flush();
}

void App::ScriptedFrame(double step) {
    const auto start = Clock::now();
    ApplyWindowSettings();
    PumpEvents(false);
    if (quit_) {
        // The window was closed in the middle of a script: stop as the player asked.
        std::fprintf(stderr, "hundred-missions: window closed, script stopped\n");
        engine::Engine::Instance().Shutdown();
        Close();
        std::exit(app::kExitOk);
    }
    engine::Engine::Instance().RunFrame(static_cast<float>(step));
    UpdateCapture(false);
    if (!SceneJustSwitched()) {
        DrawFrame();
        Present();
    }
    AfterFrame();
    RecordFrameTime(start);
}

bool App::SaveScreenshot(const std::filesystem::path& file) {
    // Draw the frame as it stands and read it back before it is shown.
    DrawFrame();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    if (dw <= 0 || dh <= 0) return false;
    std::vector<unsigned char> rows(static_cast<std::size_t>(dw) * dh * 3), flipped(rows.size());
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, dw, dh, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    const std::size_t stride = static_cast<std::size_t>(dw) * 3;
    for (int y = 0; y < dh; ++y)
        std::copy_n(rows.data() + static_cast<std::size_t>(dh - 1 - y) * stride, stride,
                    flipped.data() + static_cast<std::size_t>(y) * stride);
    bool ok = WritePng(file, dw, dh, flipped);
    if (!ok) Log::Error("desktop: cannot write the screenshot " + file.string());
    return ok;
}

void App::PrintFrameStats() const {
    // HM_FRAME_STATS=N prints the median and 90th percentile of the last N frames' time (run + draw),
    // the median draw calls and triangles of the world in them, and the quality options of the last.
    const char* env = std::getenv("HM_FRAME_STATS");
    if (!env) return;
    long n = std::strtol(env, nullptr, 10);
    if (n <= 0 || frames_.empty()) return;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n), frames_.size());
    std::vector<FrameRecord> last(frames_.end() - static_cast<std::ptrdiff_t>(count), frames_.end());
    auto sortBy = [&](auto field) {
        std::sort(last.begin(), last.end(), [&](const FrameRecord& a, const FrameRecord& b) { return a.*field < b.*field; });
    };
    sortBy(&FrameRecord::ms);
    std::fprintf(stderr, "[info] desktop frame time over %zu frames: median %.2f ms, p90 %.2f ms, max %.2f ms\n", count,
                 last[count / 2].ms, last[std::min(count - 1, count * 9 / 10)].ms, last.back().ms);
    sortBy(&FrameRecord::drawCalls);
    const int drawCalls = last[count / 2].drawCalls;
    sortBy(&FrameRecord::triangles);
    std::fprintf(stderr, "[info] desktop world per frame: %d draw calls, %ld triangles\n", drawCalls,
                 last[count / 2].triangles);
    sortBy(&FrameRecord::particles);
    std::fprintf(stderr, "[info] desktop effects per frame: median %d particles alive, at most %d (budget %d)\n",
                 last[count / 2].particles, last.back().particles, effects::Budget());
    // What the graphics quality set for the last frame drawn.
    const render::QualityOptions& q = render::Quality(world_.quality());
    std::fprintf(stderr,
                 "[info] desktop quality in the last frame: level %d, render scale %.2f (%dx%d), shadows %s, textures %d, "
                 "multisampling %d\n",
                 world_.quality(), static_cast<double>(q.renderScale), world_.drawnWidth(), world_.drawnHeight(),
                 render::ShadowModeName(q.shadows), world_.textureSize(), q.samples);
}

class WindowDriver : public app::FrameDriver {
public:
    explicit WindowDriver(App& app) : app_(app) {}
    void RunFrame(double step) override { app_.ScriptedFrame(step); }
    bool Screenshot(const std::filesystem::path& file) override { return app_.SaveScreenshot(file); }
    void SetScreen(int width, int height) override { app_.ResizeWindow(width, height); }

private:
    App& app_;
};

}  // namespace

int RunDesktop(const app::AppOptions& options) {
    App app(options);
    if (int rc = app.Open(); rc != 0) return rc;
    app.ApplyWindowSize();

    int rc = app::kExitOk;
    if (!options.scriptPath.empty()) {
        WindowDriver driver(app);
        app::ScriptRunner runner(options, std::cout, std::cerr);
        if (options.scriptPath == "-") {
            rc = runner.Run(std::cin, "stdin", driver);
        } else {
            std::ifstream in(options.scriptPath);
            if (!in) {
                std::fprintf(stderr, "hundred-missions: cannot read the script %s\n", options.scriptPath.c_str());
                return app::kExitBadOption;
            }
            rc = runner.Run(in, options.scriptPath, driver);
        }
        // With a script, --screenshot keeps the frame the script ended on.
        if (!options.screenshotPath.empty()) app.SaveScreenshot(options.screenshotPath);
    } else {
        rc = app.RunInteractive();
    }
    app.PrintFrameStats();
    return rc;
}

}  // namespace hm::desktop
