// The 2D canvas: every shown widget of the scene tree drawn at its laid-out rect (platform/layout.h)
// with Dear ImGui's draw lists, and the mouse standing in for the player's finger on those widgets.
#pragma once

#include <functional>

#include "app/render/RenderList.h"
#include "platform/math.h"
#include "platform/object.h"

struct ImDrawList;
struct ImDrawCmd;
struct ImFont;

namespace hm {
class Widget;
class Image;
class Text;
class Button;
class Toggle;
class Dropdown;
class Slider;
}  // namespace hm

namespace hm::desktop {

// The canvas covers the whole window (platform/layout.h): canvas point p is at window point p * scale.
struct CanvasPlacement {
    float scale = 1.0f;
    Vec2 size{kCanvasWidth, kCanvasHeight};  // the canvas, in canvas units
    Vec2 ToWindow(float cx, float cy) const { return {cx * scale, cy * scale}; }
    Vec2 ToCanvas(float wx, float wy) const { return {wx / scale, wy / scale}; }
    // The placement of the layout's current screen (layout::SetScreenSize).
    static CanvasPlacement Current();
};

// Loads DejaVu Sans (regular and bold, with the ranges of GlyphRanges.h) at several sizes into ImGui's atlas.
// Returns false when the font files are missing (ImGui's own font is used then, without Cyrillic).
bool LoadCanvasFonts();

class Canvas {
public:
    struct Frame {
        CanvasPlacement placement;
        // The pointer is captured by a running mission: draw the crosshair, no hover looks.
        bool missionRunning = false;
    };

    // Draws the interface of a frame's render list into `dl`.
    void Draw(ImDrawList* dl, const Frame& frame, const render::Interface& ui);

    // The mouse on the canvas, in canvas coordinates. Down/Up return whether a widget took the event.
    void PointerMove(Vec2 canvasPoint);
    bool PointerDown(Vec2 canvasPoint);
    bool PointerUp(Vec2 canvasPoint);
    // Forgets the pressed widget and closes an open drop-down (a scene change, the pointer captured).
    void ResetPointer();

    // The widget object under a canvas point that would take a tap (the topmost shown raycast target,
    // bubbled up to its nearest ancestor with a button, toggle, drop-down or slider), or nullptr.
    static GameObject* HitTest(Vec2 canvasPoint);

    bool dropdownOpen() const { return static_cast<bool>(openDropdown_); }

    // What the pointer does to a widget, told just before it is done (the window's recording).
    struct Change {
        enum class Kind { Tap, Pick, Slide } kind = Kind::Tap;
        GameObject* object = nullptr;
        float value = 0.0f;  // the option picked, the slider's value
    };
    std::function<void(const Change&)> onChange;

    // Frees what the canvas made in the GL context (before the context goes).
    void ReleaseGl();

    // The program that draws a flat colour over the whole canvas (made when first needed).
    struct FlatFill {
        unsigned program = 0;
        int projection = -1;
        bool tried = false;
    };
    // Whether `cmd` starts a flat colour over the whole canvas (its rectangle is the next command).
    static bool StartsWholeFill(const ImDrawCmd& cmd);

private:
    void DrawObject(ImDrawList* dl, const GameObject& o, const Frame& f);
    void DrawDropdownList(ImDrawList* dl, const Frame& f);
    int DropdownRowAt(Vec2 p) const;
    void DragSlider(Slider& s, Vec2 p);
    void Tell(Change::Kind kind, GameObject* object, float value = 0.0f) const;

    GameObject::Ref hovered_;
    GameObject::Ref pressed_;
    GameObject::Ref dragging_;  // a slider being dragged
    GameObject::Ref openDropdown_;
    Vec2 pointer_{-1.0f, -1.0f};
    bool pointerDown_ = false;
    FlatFill flat_;
};

}  // namespace hm::desktop
