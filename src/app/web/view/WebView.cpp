#include "app/web/view/WebView.h"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <cfloat>
#include <string>
#include <utility>

#include "app/desktop/Canvas.h"
#include "app/desktop/ImGuiScreen.h"
#include "app/desktop/Synth.h"
#include "app/desktop/WorldRenderer.h"
#include "app/render/RenderList.h"
#include "app/touch/CanvasHit.h"
#include "platform/layout.h"
#include "platform/log.h"

namespace hm::web {

namespace {

constexpr const char* kCanvasSelector = "#canvas";

// The stick's ring and thumb, and a faint ring where the look finger landed with a dot where it is.
void DrawFingers(ImDrawList* dl, const desktop::CanvasPlacement& at, const touch::TouchControls& touch) {
    const float s = at.scale;
    auto point = [&](Vec2 p) {
        const Vec2 w = at.ToWindow(p.x, p.y);
        return ImVec2(w.x, w.y);
    };
    if (auto stick = touch.Stick()) {
        dl->AddCircleFilled(point(stick->centre), touch::kStickRadius * s, IM_COL32(255, 255, 255, 28), 48);
        dl->AddCircle(point(stick->centre), touch::kStickRadius * s, IM_COL32(255, 255, 255, 110), 48, 3.0f * s);
        dl->AddCircleFilled(point(stick->thumb), 0.4f * touch::kStickRadius * s, IM_COL32(255, 255, 255, 120), 32);
    }
    if (auto look = touch.Look()) {
        dl->AddCircle(point(look->landed), 0.5f * touch::kStickRadius * s, IM_COL32(255, 255, 255, 70), 40, 2.0f * s);
        dl->AddCircleFilled(point(look->now), 0.15f * touch::kStickRadius * s, IM_COL32(255, 255, 255, 70), 20);
    }
}

}  // namespace

struct WebView::Parts {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
    bool imgui = false;
    bool ready = false;  // the context, ImGui and the renderer all started
    render::RenderList scene;
    desktop::WorldRenderer world;
    desktop::Canvas canvas;
    desktop::ImGuiScreen screen;
    desktop::AudioOut audio;
    desktop::CanvasPlacement placement;  // the last frame's

    // The finger that is the immediate-mode window's mouse, in ImGui's display coordinates. ImGui reads
    // the mouse once a frame, so a tap that lands and lifts between two frames is shown to it as a press
    // in one frame and the release in the next.
    struct WindowFinger {
        touch::TouchControls::FingerId id = 0;
        ImVec2 at;
        bool lifted = false;
        bool seenDown = false;  // ImGui had the button down in a frame
    };
    std::optional<WindowFinger> finger;
    bool dropFieldFocus = false;

    void FeedMouse();
    void AfterFrame();
};

void WebView::Parts::FeedMouse() {
    ImGuiIO& io = ImGui::GetIO();
    // No finger, no pointer: a touch screen hovers nothing.
    io.MousePos = finger ? finger->at : ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = finger && !(finger->lifted && finger->seenDown);
}

void WebView::Parts::AfterFrame() {
    if (!finger) return;
    if (ImGui::GetIO().MouseDown[0]) finger->seenDown = true;
    else if (finger->lifted) finger.reset();
}

WebView::WebView() : parts_(std::make_unique<Parts>()) {}

WebView::~WebView() {
    if (parts_->gl) {
        parts_->world.Shutdown();
        if (parts_->imgui) ImGui_ImplOpenGL3_Shutdown();
        emscripten_webgl_destroy_context(parts_->gl);
    }
    if (parts_->imgui) ImGui::DestroyContext();
    parts_->audio.Close();
}

bool WebView::Open() {
    if (!parts_->audio.Open()) Log::Info("web: no sound output");
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_TRUE;  // the world's flattened shadows
    attrs.antialias = EM_FALSE;
    attrs.alpha = EM_FALSE;
    parts_->gl = emscripten_webgl_create_context(kCanvasSelector, &attrs);
    if (parts_->gl <= 0) {
        parts_->gl = 0;
        Log::Warning("web: no WebGL 2 in this browser: the game plays without drawing");
        return false;
    }
    emscripten_webgl_make_context_current(parts_->gl);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    Log::Info(std::string("web: ") + (version ? version : "?") + " on " + (renderer ? renderer : "?"));

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    parts_->imgui = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    desktop::ImGuiScreen::ApplyStyle();
    ImGui::GetStyle().TouchExtraPadding = ImVec2(4.0f, 4.0f);  // fingers are less exact than a mouse
    if (!desktop::LoadCanvasFonts()) Log::Warning("web: DejaVu Sans is missing from the page's data");
    ImGui_ImplOpenGL3_Init("#version 300 es");
    std::string error;
    if (!parts_->world.Init(&error)) {
        Log::Warning("web: the renderer failed to start (" + error + "): the game plays without drawing");
        return false;
    }
    parts_->ready = true;
    return true;
}

void WebView::Draw(const touch::TouchControls& touch, const GuiPass& drawGui) {
    parts_->audio.Pump();
    if (!parts_->ready) {
        drawGui(nullptr);
        return;
    }
    int dw = 0, dh = 0;
    double cssW = 0, cssH = 0;
    emscripten_get_canvas_element_size(kCanvasSelector, &dw, &dh);
    emscripten_get_element_css_size(kCanvasSelector, &cssW, &cssH);
    if (dw <= 0 || dh <= 0 || cssW <= 0 || cssH <= 0) {
        drawGui(nullptr);
        return;
    }
    // ImGui draws in the page's CSS pixels, the world in the canvas's device pixels; both fill the page,
    // the canvas scaled by the screen's shorter side as in the window.
    layout::SetScreenSize(static_cast<float>(cssW), static_cast<float>(cssH));
    const auto placement = parts_->placement = desktop::CanvasPlacement::Current();
    const float px = static_cast<float>(dw / cssW), py = static_cast<float>(dh / cssH);
    desktop::PixelRect view;
    view.w = dw;
    view.h = dh;
    glViewport(0, 0, dw, dh);
    glDisable(GL_SCISSOR_TEST);
    render::Gather(parts_->scene);
    parts_->world.Draw(parts_->scene, view);

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(cssW), static_cast<float>(cssH));
    io.DisplayFramebufferScale = ImVec2(px, py);
    parts_->FeedMouse();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    if (std::exchange(parts_->dropFieldFocus, false)) ImGui::SetWindowFocus(nullptr);
    desktop::Canvas::Frame f;
    f.placement = placement;
    f.missionRunning = touch::PlayerControlsLive();
    parts_->canvas.Draw(ImGui::GetBackgroundDrawList(), f, parts_->scene.ui);
    parts_->screen.BeginFrame(placement.scale);
    drawGui(&parts_->screen);
    parts_->screen.EndFrame();
    DrawFingers(ImGui::GetForegroundDrawList(), placement, touch);
    ImGui::Render();
    parts_->AfterFrame();
    glViewport(0, 0, dw, dh);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool WebView::WindowFinger(FingerEvent event, touch::TouchControls::FingerId id, Vec2 canvasPoint) {
    auto& finger = parts_->finger;
    const Vec2 w = parts_->placement.ToWindow(canvasPoint.x, canvasPoint.y);
    if (event == FingerEvent::Down) {
        // One finger at a time is the mouse; a second one, or one off the window, is the touch controls'.
        if (finger && !finger->lifted) return finger->id == id;
        const auto& window = parts_->screen.lastWindowRect();
        if (!parts_->ready || !window || !window->Contains(w.x, w.y)) return false;
        finger = Parts::WindowFinger{id, ImVec2(w.x, w.y)};
        return true;
    }
    if (!finger || finger->id != id || finger->lifted) return false;
    // A cancelled touch lifts off the window, so that it presses nothing.
    finger->at = event == FingerEvent::Cancel ? ImVec2(-FLT_MAX, -FLT_MAX) : ImVec2(w.x, w.y);
    finger->lifted = event != FingerEvent::Move;
    return true;
}

std::optional<Vec2> WebView::WindowButtonCentre(std::string_view label) const {
    const auto r = parts_->screen.LastButtonRect(label);
    if (!r) return std::nullopt;
    return parts_->placement.ToCanvas(r->x + r->w * 0.5f, r->y + r->h * 0.5f);
}

void WebView::WindowTyped() { parts_->dropFieldFocus = true; }

}  // namespace hm::web
