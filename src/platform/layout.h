// Where widgets sit on the screen. Every widget's object carries a rect relative to its parent (the
// nearest ancestor with a rect, or the whole canvas), given by anchors and a pivot as mobile UI toolkits
// do; the canvas is the screen scaled so that the 1280x720 reference fits it with no bars: 720 units high
// on a screen wider than 16:9 (a 19.5:9 phone gets a wider canvas), 1280 wide on a narrower one (a 4:3
// tablet gets a taller canvas). Canvas coordinates run from the top left corner, x to the right, y down.
//
// An object placed with GameObject::SetRect (a rect on the 1280x720 reference canvas) keeps its offset
// from its parent's centre and its size: the compatibility form of the anchors.
#pragma once

#include "platform/math.h"
#include "platform/object.h"

namespace hm::layout {

// Reference-canvas helpers for authoring. Anchor and pivot points are fractions of the parent's rect
// (0 left or top, 1 right or bottom).
inline constexpr Vec2 kTopLeft{0, 0}, kTop{0.5f, 0}, kTopRight{1, 0}, kLeft{0, 0.5f}, kCentre{0.5f, 0.5f},
    kRight{1, 0.5f}, kBottomLeft{0, 1}, kBottom{0.5f, 1}, kBottomRight{1, 1};

// A rect of size w x h whose `corner` point (anchor and pivot alike) sits (x, y) from the same point of
// the parent: At(kTopRight, -20, 20, 200, 80) keeps a box 20 units in from the parent's top right corner.
RectAnchors At(Vec2 corner, float x, float y, float w, float h);
// The parent's rect inset by the four margins (the rect stretches with the parent on both axes).
RectAnchors Stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);
// Stretches across the parent (inset by left and right) at a fixed height h, its `edgeY` point (0 top,
// 0.5 middle, 1 bottom) y units from the parent's.
RectAnchors StretchX(float edgeY, float y, float h, float left = 0, float right = 0);
// Stretches down the parent (inset by top and bottom) at a fixed width w, its `edgeX` point x units from
// the parent's.
RectAnchors StretchY(float edgeX, float x, float w, float top = 0, float bottom = 0);

// Re-express an object's reference rect (SetRect) with anchors, keeping its place on the reference canvas:
// Pin keeps it at `corner` of its parent (a HUD box in the top right corner stays there); Fill stretches it
// with the parent keeping its margins; FillX stretches it across, pinned at the parent's `edgeY` (0 top,
// 1 bottom); FillY stretches it down, pinned at the parent's `edgeX`. The parent's rect is set first.
void Pin(GameObject* o, Vec2 corner);
void Fill(GameObject* o);
void FillX(GameObject* o, float edgeY);
void FillY(GameObject* o, float edgeX);

// The screen the canvas covers, in pixels (the window, or the runner's --screen); 1280x720 until set.
// Sizes under one pixel are taken as one.
void SetScreenSize(float width, float height);
Vec2 ScreenSize();
// Screen pixels per canvas unit, and the canvas size in units (at least 1280 x 720).
float CanvasScale();
Vec2 CanvasSize();

// The rect an object's anchors give on the current canvas (the canvas itself for an object without one).
Rect Computed(const GameObject& o);
// The same at a given canvas size (the layout test and the reference rects use it).
Rect ComputedAt(const GameObject& o, Vec2 canvas);
// The rect the object's widgets are drawn and tapped at: the computed rect shifted by the object's world
// position (x to the right, y upwards), so a widget moved "up" moves up.
Rect ScreenRect(const GameObject& o);

}  // namespace hm::layout
