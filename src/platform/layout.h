// Where widgets sit on the screen. Every widget's object carries a rect relative to its parent (the
// nearest ancestor with a rect, or the whole canvas), given by anchors and a pivot as mobile UI toolkits
// do; the canvas is the screen scaled so that the 1280x720 reference fits it with no bars: 720 units high
// on a screen wider than 16:9 (a 19.5:9 phone gets a wider canvas), 1280 wide on a narrower one (a 4:3
// tablet gets a taller canvas). Canvas coordinates run from the top left corner, x to the right, y down.
//
// An object placed with GameObject::SetRect (a rect on the 1280x720 reference canvas) keeps its offset
// from its parent's centre and its size: the compatibility form of the anchors (the engine's own dialogs
// use it; the game's screens are placed with the anchors below).
#pragma once

#include "platform/math.h"
#include "platform/object.h"

namespace hm::layout {

// Placements for authoring, each relative to the parent's rect (numbers in canvas units, y down). Anchor
// and pivot points are fractions of the parent's rect (0 left or top, 1 right or bottom).
inline constexpr Vec2 kTopLeft{0, 0}, kTop{0.5f, 0}, kTopRight{1, 0}, kLeft{0, 0.5f}, kCentre{0.5f, 0.5f},
    kRight{1, 0.5f}, kBottomLeft{0, 1}, kBottom{0.5f, 1}, kBottomRight{1, 1};

// A rect of size w x h whose `corner` point (anchor and pivot alike) sits (x, y) from the same point of
// the parent: At(kTopRight, -20, 20, 200, 80) keeps a box 20 units in from the parent's top right corner;
// At(kTopLeft, x, y, w, h) is the plain offset from the parent's top left corner.
RectAnchors At(Vec2 corner, float x, float y, float w, float h);
// The parent's rect inset by the four margins (the rect stretches with the parent on both axes).
RectAnchors Stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);
// Stretches across the parent (inset by left and right) at a fixed height h, its `edgeY` point (0 top,
// 0.5 middle, 1 bottom) y units from the parent's.
RectAnchors StretchX(float edgeY, float y, float h, float left = 0, float right = 0);
// Stretches down the parent (inset by top and bottom) at a fixed width w, its `edgeX` point x units from
// the parent's.
RectAnchors StretchY(float edgeX, float x, float w, float top = 0, float bottom = 0);
// The part of the parent between its points `from` and `to`, inset by the margins: Span(kTopLeft,
// {0.5f, 1}, 20, 20, 10, 20) is the left half with a margin all round.
RectAnchors Span(Vec2 from, Vec2 to, float left = 0, float top = 0, float right = 0, float bottom = 0);
// Cell `cell` (column and row, from 0) of a grid of `cells` (columns x rows) laid over the parent's rect
// inset by the margins, each cell `gap` in from its share: the cells share out the room the parent has.
RectAnchors GridCell(Vec2 cell, Vec2 cells, float gap, float left = 0, float top = 0, float right = 0,
                     float bottom = 0);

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
