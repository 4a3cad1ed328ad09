// Anchored rects and the canvas that covers the screen.
#include "platform/layout.h"

#include <algorithm>

#include "engine/internal.h"

namespace hm {

namespace {

// The rect anchors give inside a parent rect.
Rect Place(const RectAnchors& a, const Rect& p) {
    const float x0 = p.x + a.anchorMin.x * p.w, x1 = p.x + a.anchorMax.x * p.w;
    const float y0 = p.y + a.anchorMin.y * p.h, y1 = p.y + a.anchorMax.y * p.h;
    const float w = x1 - x0 + a.sizeDelta.x, h = y1 - y0 + a.sizeDelta.y;
    // The pivot is used twice: it picks a point between the anchors here, and the same fraction of
    // the rect's own size is taken off below. With both anchors on one point the span is zero, so
    // sizeDelta is the whole size.
    const float px = x0 + (x1 - x0) * a.pivot.x + a.anchoredPosition.x;
    const float py = y0 + (y1 - y0) * a.pivot.y + a.anchoredPosition.y;
    return Rect{px - a.pivot.x * w, py - a.pivot.y * h, w, h};
}

const GameObject* RectParent(const GameObject& o) {
    // Ancestors without a rect are skipped, so plain grouping objects don't affect layout.
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (p->hasRect) return p;
    return nullptr;
}

constexpr Rect kReference{0, 0, kCanvasWidth, kCanvasHeight};

}  // namespace

void GameObject::SetAnchors(const RectAnchors& a) {
    const GameObject* p = RectParent(*this);
    hasRect = true;
    // The stored rect is in reference canvas units and uses the parent's rect as it is now, so
    // place the parent first. ComputedAt works from the anchors instead.
    rect = Place(a, p ? p->rect : kReference);
    anchors_ = a;
}

namespace layout {

RectAnchors At(Vec2 corner, float x, float y, float w, float h) {
    return RectAnchors{corner, corner, corner, {x, y}, {w, h}};
}

RectAnchors Span(Vec2 from, Vec2 to, float left, float top, float right, float bottom) {
    // In a 100 wide span, left 10 and right 30 give width 60 and centre 50 - 10 = 40, so the rect
    // runs from 10 to 70.
    return RectAnchors{from, to, {0.5f, 0.5f}, {(left - right) * 0.5f, (top - bottom) * 0.5f},
                       {-(left + right), -(top + bottom)}};
}

RectAnchors Stretch(float left, float top, float right, float bottom) {
    return Span(kTopLeft, kBottomRight, left, top, right, bottom);
}

// The pivot sits on the anchored edge: with edgeY 1, y -10 and h 50, the rect ends 10 above the
// parent's bottom.
RectAnchors StretchX(float edgeY, float y, float h, float left, float right) {
    return RectAnchors{{0, edgeY}, {1, edgeY}, {0.5f, edgeY}, {(left - right) * 0.5f, y}, {-(left + right), h}};
}

RectAnchors StretchY(float edgeX, float x, float w, float top, float bottom) {
    return RectAnchors{{edgeX, 0}, {edgeX, 1}, {edgeX, 0.5f}, {x, (top - bottom) * 0.5f}, {w, -(top + bottom)}};
}

// Cells count from zero and gap is taken off each side. For width 400, side margins 20, two
// columns and gap 5, the cells span 25 to 195 and 205 to 375.
RectAnchors GridCell(Vec2 cell, Vec2 cells, float gap, float left, float top, float right, float bottom) {
    // A share's edges at fraction f of the inset rect are at fraction f of the parent, moved by the margin
    // the inset leaves there.
    const Vec2 from{cell.x / cells.x, cell.y / cells.y};
    const Vec2 to{(cell.x + 1) / cells.x, (cell.y + 1) / cells.y};
    return Span(from, to, left - from.x * (left + right) + gap, top - from.y * (top + bottom) + gap,
                to.x * (left + right) - left + gap, to.y * (top + bottom) - top + gap);
}

void SetScreenSize(float width, float height) {
    // The floor of 1 keeps the scale above zero, since CanvasSize divides by it.
    engine::internal::S().screenSize = Vec2{std::max(1.0f, width), std::max(1.0f, height)};
}

Vec2 ScreenSize() { return engine::internal::S().screenSize; }

float CanvasScale() {
    const Vec2 s = ScreenSize();
    // The smaller ratio makes the canvas at least the reference size in both directions; the other
    // direction gains the spare room.
    return std::min(s.x / kCanvasWidth, s.y / kCanvasHeight);
}

Vec2 CanvasSize() {
    const Vec2 s = ScreenSize();
    const float k = CanvasScale();
    return {s.x / k, s.y / k};
}

Rect ComputedAt(const GameObject& o, Vec2 canvas) {
    const GameObject* p = RectParent(o);
    const Rect parent = p ? ComputedAt(*p, canvas) : Rect{0, 0, canvas.x, canvas.y};
    if (!o.hasRect) return parent;
    if (o.anchors()) return Place(*o.anchors(), parent);
    // The compatibility form: the reference rect's offset from its parent's centre, kept.
    const Rect ref = p ? p->rect : kReference;
    // Only the centre moves, never the size: if a parent at 0 grows from 1000 to 1200 wide, a
    // child at x 100 lands at 600 - 400 = 200.
    return Rect{parent.x + parent.w * 0.5f + (o.rect.x - ref.x - ref.w * 0.5f),
                parent.y + parent.h * 0.5f + (o.rect.y - ref.y - ref.h * 0.5f), o.rect.w, o.rect.h};
}

Rect Computed(const GameObject& o) { return ComputedAt(o, CanvasSize()); }

Rect ScreenRect(const GameObject& o) {
    Rect r = Computed(o);
    const Vec3 p = o.position();
    r.x += p.x;
    // World y points up while rect y grows downwards, hence the minus. The result stays in canvas
    // units, not pixels.
    r.y -= p.y;
    return r;
}

}  // namespace layout
}  // namespace hm
