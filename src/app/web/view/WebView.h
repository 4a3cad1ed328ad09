// What the page shows: the desktop's world renderer and canvas on the page's WebGL 2 context, the
// immediate-mode test screens in a Dear ImGui window as the desktop draws them (a finger on that window is
// its mouse), the touch controls' stick and look feedback over them, and the desktop's synthesiser
// through SDL's Web Audio output.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "app/touch/TouchControls.h"
#include "platform/gui.h"
#include "platform/math.h"

namespace hm::web {

class WebView {
public:
    WebView();
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Creates the context on the page's canvas; false (with the reason logged) when the browser has no
    // WebGL 2, and the game then plays on without drawing.
    bool Open();

    // Draws the frame the engine has just run, with the fingers' feedback, and feeds the sound.
    // `drawGui` draws the immediate-mode screens: into the page's Dear ImGui window, or into nothing
    // (nullptr) where the page cannot draw.
    using GuiPass = std::function<void(ImmediateGui* window)>;
    void Draw(const touch::TouchControls& touch, const GuiPass& drawGui);

    // A finger on the page, at a canvas point. One that lands on the immediate-mode screen's window is
    // that window's mouse until it lifts (true: the touch controls never see it); any other is theirs.
    enum class FingerEvent { Down, Move, Up, Cancel };
    bool WindowFinger(FingerEvent event, touch::TouchControls::FingerId id, Vec2 canvasPoint);
    // The canvas centre of the window's button labelled `label` as the last frame drew it.
    std::optional<Vec2> WindowButtonCentre(std::string_view label) const;
    // Text typed on the phone's keyboard went into the screen's fields: the window's field being edited
    // lets go, so that it shows what was typed.
    void WindowTyped();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace hm::web
