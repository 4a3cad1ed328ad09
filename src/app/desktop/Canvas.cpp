/*
 * Draws the game's 2D interface with ImGui draw lists and turns mouse events into widget actions.
 * Layout works in canvas units; CanvasPlacement maps them to window pixels, so rects are converted
 * just before drawing while the pointer methods stay in canvas units. A press is remembered in
 * pressed_, and the release acts when it lands on the same object; sliders follow the pointer in
 * between, and an open dropdown takes the next press for itself. Changes are reported through
 * onChange before they are applied. Fonts must be loaded before drawing, and ReleaseGl needs the
 * GL context.
 */
#include "app/desktop/Canvas.h"

#include "app/touch/CanvasHit.h"

#include <imgui.h>

// Debian's Dear ImGui is built against the system's stb_truetype and stb_rect_pack and leaves their code
// to the program: it lives beside the text measuring (app/render/TextFit.cpp) that the headless layout shares.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/desktop/GlShaders.h"
#include "app/desktop/GlyphRanges.h"
#include "app/render/TextFit.h"
#include "engine/engine.h"
#include "platform/fpskit.h"
#include "platform/layout.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace hm::desktop {
namespace {

constexpr float kPi = 3.14159265f;

// The loaded fonts with their pixel sizes. LoadCanvasFonts leaves both lists in ascending order,
// and PickFont's first match depends on that.
struct FontSet {
    std::vector<std::pair<float, ImFont*>> regular, bold;
};
FontSet& Fonts() {
    static FontSet f;
    return f;
}

// The smallest loaded size at least as large as the wanted size (so text is scaled down, never up).
ImFont* PickFont(float px, bool bold) {
    auto& list = bold && !Fonts().bold.empty() ? Fonts().bold : Fonts().regular;
    // With no canvas font loaded, text still appears in ImGui's current font.
    if (list.empty()) return ImGui::GetFont();
    // A font up to 8 per cent smaller than wanted is accepted: for 28 px the limit is 25.76, so
    // the 26 px font is used and not the 34 px one. Beyond the largest size the last font is
    // stretched.
    for (auto& [size, font] : list)
        if (size >= px * 0.92f) return font;
    return list.back().second;
}

ImU32 Col(const Color& c, float alphaScale = 1.0f) {
    // Clamps first, so tints brightened above 1 cannot overflow a byte; adding 0.5 rounds to
    // nearest, and 0.5 becomes 128.
    auto ch = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a * alphaScale));
}

// Brightens or darkens the colour channels and leaves alpha alone, so hovering does not change how
// transparent a widget is.
Color Scale(const Color& c, float k, float add = 0.0f) {
    return {std::min(1.0f, c.r * k + add), std::min(1.0f, c.g * k + add), std::min(1.0f, c.b * k + add), c.a};
}

Color Greyed(const Color& c) {
    // A weighted brightness, then squeezed into a darker range: white ends at 0.72, 0.72, 0.74
    // with its alpha cut to 0.6, and black ends at 0.12 rather than 0, so disabled widgets stay
    // visible.
    float g = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
    return {g * 0.6f + 0.12f, g * 0.6f + 0.12f, g * 0.6f + 0.14f, c.a * 0.6f};
}

struct Box {
    ImVec2 min, max;
    float w() const { return max.x - min.x; }
    float h() const { return max.y - min.y; }
    ImVec2 centre() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
};

Box ToBox(const Rect& r, const CanvasPlacement& p) {
    // Both corners are mapped and the size follows from them, so neighbouring rects that share an
    // edge in canvas units share it in the window too.
    Vec2 a = p.ToWindow(r.x, r.y), b = p.ToWindow(r.x + r.w, r.y + r.h);
    return {{a.x, a.y}, {b.x, b.y}};
}

template <class T>
T* Find(const GameObject& o) {
    return o.GetComponent<T>();
}

// Accepts null, so the result of GetComponent can be passed in directly.
bool IsShownEnabled(const Component* c) { return c && c->enabled(); }

// ---- Sprites: drawn as simple vector shapes inside the box -------------------------------------------

void StarPoints(const ImVec2& c, float outer, float inner, ImVec2 out[10]) {
    for (int k = 0; k < 10; ++k) {
        // Starts straight up and goes round in steps of 36 degrees; even points lie on the outer
        // radius, odd ones on the inner.
        float a = -kPi / 2.0f + static_cast<float>(k) * kPi / 5.0f;
        float r = (k % 2 == 0) ? outer : inner;
        out[k] = {c.x + std::cos(a) * r, c.y + std::sin(a) * r};
    }
}

void DrawStar(ImDrawList* dl, const Box& b, ImU32 fill, bool empty, ImU32 outline) {
    float outer = std::min(b.w(), b.h()) * 0.48f;
    ImVec2 c = b.centre();
    // The top point reaches a full radius up while the lower points reach about 0.81 of it down,
    // so the centre is moved down a little to look centred.
    c.y += outer * 0.06f;
    ImVec2 p[10];
    StarPoints(c, outer, outer * 0.45f, p);
    if (!empty) {
        // A star is not convex, so it is filled as a fan of ten triangles from its centre.
        for (int k = 0; k < 10; ++k) dl->AddTriangleFilled(c, p[k], p[(k + 1) % 10], fill);
        ImVec2 q[10];
        // A smaller, faint white star shifted up and to the left serves as a highlight.
        StarPoints({c.x - outer * 0.05f, c.y - outer * 0.08f}, outer * 0.55f, outer * 0.25f, q);
        for (int k = 0; k < 10; ++k)
            dl->AddTriangleFilled({c.x - outer * 0.05f, c.y - outer * 0.08f}, q[k], q[(k + 1) % 10],
                                  IM_COL32(255, 255, 255, 45));
    } else {
        for (int k = 0; k < 10; ++k) dl->AddTriangleFilled(c, p[k], p[(k + 1) % 10], IM_COL32(0, 0, 0, 70));
    }
    dl->AddPolyline(p, 10, outline, ImDrawFlags_Closed, std::max(1.0f, outer * 0.08f));
}

void DrawLock(ImDrawList* dl, const Box& b, ImU32 col) {
    float s = std::min(b.w(), b.h());
    ImVec2 c = b.centre();
    float bw = s * 0.62f, bh = s * 0.46f;
    ImVec2 bodyMin{c.x - bw / 2, c.y - bh * 0.15f}, bodyMax{c.x + bw / 2, c.y + bh * 0.85f};
    float r = bw * 0.32f;
    // With y pointing down, the angles from pi to 2 pi trace the upper half circle, which makes
    // the shackle; the two short lines below join it to the body.
    dl->PathArcTo({c.x, bodyMin.y}, r, kPi, 2.0f * kPi, 16);
    dl->PathStroke(col, 0, s * 0.1f);
    dl->AddLine({c.x - r, bodyMin.y}, {c.x - r, bodyMin.y + bh * 0.1f}, col, s * 0.1f);
    dl->AddLine({c.x + r, bodyMin.y}, {c.x + r, bodyMin.y + bh * 0.1f}, col, s * 0.1f);
    dl->AddRectFilled(bodyMin, bodyMax, col, s * 0.06f);
    ImU32 hole = IM_COL32(20, 22, 28, 220);
    dl->AddCircleFilled({c.x, bodyMin.y + bh * 0.38f}, s * 0.06f, hole, 12);
    dl->AddRectFilled({c.x - s * 0.025f, bodyMin.y + bh * 0.38f}, {c.x + s * 0.025f, bodyMin.y + bh * 0.72f}, hole);
}

void DrawCrosshair(ImDrawList* dl, ImVec2 c, float size, ImU32 col) {
    float gap = size * 0.22f, len = size * 0.5f, th = std::max(1.5f, size * 0.07f);
    ImU32 shadow = IM_COL32(0, 0, 0, 110);
    for (int pass = 0; pass < 2; ++pass) {
        ImU32 cc = pass == 0 ? shadow : col;
        float t = pass == 0 ? th + 2.0f : th;
        dl->AddLine({c.x - len, c.y}, {c.x - gap, c.y}, cc, t);
        dl->AddLine({c.x + gap, c.y}, {c.x + len, c.y}, cc, t);
        dl->AddLine({c.x, c.y - len}, {c.x, c.y - gap}, cc, t);
        dl->AddLine({c.x, c.y + gap}, {c.x, c.y + len}, cc, t);
    }
    dl->AddCircleFilled(c, th * 0.8f, col, 8);
}

// A side view of a gun fitted to the box; the shape follows the name (pistol, knife, rifle, sniper...).
void DrawGun(ImDrawList* dl, const Box& b, const std::string& name, ImU32 col) {
    float W = b.w(), H = b.h();
    // The shapes below use a frame 1 wide and 0.4 high, so a unit is limited by the width and by
    // 2.4 times the height. A 200 x 50 box gives 120, and the gun is then at most 48 high.
    float s = std::min(W / 1.0f, H * 2.4f);
    ImVec2 o{b.centre().x - s * 0.5f, b.centre().y - s * 0.2f};  // left-top of a 1 x 0.4 frame
    auto P = [&](float x, float y) { return ImVec2{o.x + x * s, o.y + y * s}; };
    auto box = [&](float x0, float y0, float x1, float y1) { dl->AddRectFilled(P(x0, y0), P(x1, y1), col, s * 0.01f); };
    auto quad = [&](ImVec2 a, ImVec2 bb, ImVec2 c, ImVec2 d) {
        ImVec2 q[4] = {a, bb, c, d};
        dl->AddConvexPolyFilled(q, 4, col);
    };
    // The first matching part of the name wins and returns; names that match none of these three
    // get the long gun below, with variations for sniper and mp5.
    if (name.find("knife") != std::string::npos) {
        quad(P(0.05f, 0.17f), P(0.35f, 0.15f), P(0.35f, 0.25f), P(0.05f, 0.24f));
        quad(P(0.35f, 0.14f), P(0.92f, 0.16f), P(0.98f, 0.2f), P(0.35f, 0.25f));
        box(0.33f, 0.1f, 0.37f, 0.3f);
        return;
    }
    if (name.find("pistol") != std::string::npos) {
        box(0.2f, 0.08f, 0.8f, 0.18f);
        quad(P(0.25f, 0.18f), P(0.45f, 0.18f), P(0.4f, 0.4f), P(0.2f, 0.4f));
        box(0.42f, 0.18f, 0.52f, 0.24f);
        return;
    }
    if (name.find("grenade") != std::string::npos) {
        dl->AddCircleFilled(P(0.5f, 0.24f), s * 0.15f, col, 20);
        box(0.44f, 0.03f, 0.56f, 0.1f);
        box(0.56f, 0.05f, 0.66f, 0.08f);
        return;
    }
    bool sniper = name.find("sniper") != std::string::npos;
    bool mp5 = name.find("mp5") != std::string::npos;
    float barrelEnd = sniper ? 1.0f : (mp5 ? 0.82f : 0.95f);
    box(0.22f, 0.1f, 0.72f, 0.2f);               // receiver
    box(0.72f, 0.13f, barrelEnd, 0.16f);          // barrel
    quad(P(0.02f, 0.12f), P(0.22f, 0.1f), P(0.22f, 0.2f), P(0.04f, 0.28f));  // stock
    quad(P(0.3f, 0.2f), P(0.38f, 0.2f), P(0.34f, 0.34f), P(0.27f, 0.34f));   // grip
    if (!sniper) quad(P(0.45f, 0.2f), P(0.53f, 0.2f), P(0.56f, mp5 ? 0.36f : 0.38f), P(0.49f, 0.38f));  // magazine
    if (sniper) box(0.34f, 0.03f, 0.6f, 0.08f);  // scope
    else box(0.56f, 0.06f, 0.6f, 0.1f);         // front sight
}

// A health cross, a grenade, a pause sign, an arrow: small icons the HUD and menus may ask for.
bool DrawNamedSprite(ImDrawList* dl, const Box& b, const std::string& name, ImU32 col) {
    float s = std::min(b.w(), b.h());
    ImVec2 c = b.centre();
    if (name == "lock") {
        DrawLock(dl, b, col);
    } else if (name == "star" || name == "star_empty") {
        DrawStar(dl, b, col, name == "star_empty", name == "star" ? IM_COL32(120, 70, 10, 230) : IM_COL32(220, 220, 220, 200));
    } else if (name == "crosshair") {
        DrawCrosshair(dl, c, s, col);
    } else if (name.rfind("gun_", 0) == 0 || name == "knife" || name == "grenade" || name == "gear_grenade") {
        // The name is passed on because DrawGun picks the outline from it; gear_grenade contains
        // "grenade" and so gets that shape.
        DrawGun(dl, b, name, col);
    } else if (name == "gear_vest" || name == "vest") {
        // A vest: shoulders, a collar cut-out, armour plates.
        float w = s * 0.62f, h = s * 0.72f;
        ImVec2 o{c.x - w / 2, c.y - h / 2};
        auto P = [&](float x, float y) { return ImVec2{o.x + x * w, o.y + y * h}; };
        ImVec2 left[5] = {P(0.0f, 0.18f), P(0.28f, 0.0f), P(0.38f, 0.22f), P(0.38f, 1.0f), P(0.0f, 1.0f)};
        ImVec2 right[5] = {P(0.62f, 0.22f), P(0.72f, 0.0f), P(1.0f, 0.18f), P(1.0f, 1.0f), P(0.62f, 1.0f)};
        dl->AddConvexPolyFilled(left, 5, col);
        dl->AddConvexPolyFilled(right, 5, col);
        dl->AddRectFilled(P(0.36f, 0.45f), P(0.64f, 1.0f), col);
        ImU32 seam = IM_COL32(0, 0, 0, 70);
        dl->AddLine(P(0.08f, 0.55f), P(0.92f, 0.55f), seam, std::max(1.0f, s * 0.02f));
        dl->AddLine(P(0.08f, 0.78f), P(0.92f, 0.78f), seam, std::max(1.0f, s * 0.02f));
    } else if (name == "health" || name == "healthpack" || name == "medkit" || name == "gear_health") {
        float a = s * 0.38f, t = s * 0.13f;
        dl->AddRectFilled({c.x - a, c.y - t}, {c.x + a, c.y + t}, col, t * 0.3f);
        dl->AddRectFilled({c.x - t, c.y - a}, {c.x + t, c.y + a}, col, t * 0.3f);
    } else if (name == "pause") {
        float h = s * 0.3f, w = s * 0.1f;
        dl->AddRectFilled({c.x - w * 2.2f, c.y - h}, {c.x - w * 0.6f, c.y + h}, col, 2.0f);
        dl->AddRectFilled({c.x + w * 0.6f, c.y - h}, {c.x + w * 2.2f, c.y + h}, col, 2.0f);
    } else if (name == "arrow_left" || name == "arrow_right" || name == "back") {
        // d mirrors the triangle: 1 points right, -1 points left, which "back" shares with
        // arrow_left.
        float d = name == "arrow_right" ? 1.0f : -1.0f, a = s * 0.3f;
        dl->AddTriangleFilled({c.x + d * a, c.y}, {c.x - d * a * 0.5f, c.y - a}, {c.x - d * a * 0.5f, c.y + a}, col);
    } else if (name == "coin" || name == "money") {
        dl->AddCircleFilled(c, s * 0.4f, col, 24);
        dl->AddCircle(c, s * 0.3f, IM_COL32(120, 80, 10, 200), 24, s * 0.05f);
    } else if (name == "circle") {
        dl->AddCircleFilled(c, s * 0.5f, col, 32);
    } else {
        // Nothing has been drawn at this point; DrawImage takes false as the sign to fill the box
        // in the image's colour.
        return false;
    }
    return true;
}

// ---- Images --------------------------------------------------------------------------------------

// A flat colour over the whole canvas (the level-load fade) is drawn with a program of its own that
// reads no texture: the same blend as the rest of the canvas, for a fraction of the cost of a screenful
// of texture reads under a software renderer.
const char* const kFlatVs = R"(
in vec2 Position;
in vec4 Color;
uniform mat4 ProjMtx;
out vec4 vColor;
void main() {
    vColor = Color;
    gl_Position = ProjMtx * vec4(Position, 0.0, 1.0);
}
)";

const char* const kFlatFs = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Switches ImGui's drawing to the flat program, with the attribute places and the projection of ImGui's own.
void UseFlatFill(const ImDrawList*, const ImDrawCmd* cmd) {
    // ImGui calls this while it renders the list, not while the list is built. The FlatFill behind
    // the pointer therefore has to live until rendering is over, which is why it is a member of
    // Canvas.
    auto* flat = static_cast<Canvas::FlatFill*>(cmd->UserCallbackData);
    GLint canvasProgram = 0;
    // ImGui's program is the current one here, and it is the source of the attribute places and
    // the projection.
    glGetIntegerv(GL_CURRENT_PROGRAM, &canvasProgram);
    const auto canvas = static_cast<GLuint>(canvasProgram);
    // Linking is tried once, at the first fill, and a failure is remembered so that it is not
    // repeated with each frame.
    if (!flat->tried) {
        flat->tried = true;
        // ImGui's vertex attributes are already set up for its own program. Giving Position and
        // Color the same places lets the flat program read that vertex data with no new setup.
        flat->program = LinkProgram(kFlatVs, kFlatFs, nullptr, "",
                                    {{"Position", static_cast<unsigned>(glGetAttribLocation(canvas, "Position"))},
                                     {"Color", static_cast<unsigned>(glGetAttribLocation(canvas, "Color"))}});
        flat->projection = glGetUniformLocation(flat->program, "ProjMtx");
    }
    if (!flat->program) return;  // ImGui's own program draws it
    GLfloat projection[16] = {};
    // Read back at each use, since the projection follows the size of the display and may differ
    // from the last frame.
    glGetUniformfv(canvas, glGetUniformLocation(canvas, "ProjMtx"), projection);
    glUseProgram(flat->program);
    glUniformMatrix4fv(flat->projection, 1, GL_FALSE, projection);
}

}  // namespace

// UseFlatFill is local to this source file, so other code that walks the draw commands recognises
// a whole-canvas fill through this test.
bool Canvas::StartsWholeFill(const ImDrawCmd& cmd) { return cmd.UserCallback == UseFlatFill; }

namespace {

void FillWhole(ImDrawList* dl, const Box& b, ImU32 col, Canvas::FlatFill& flat) {
    // The three entries belong together in this order: switch to the flat program, draw the one
    // rectangle, then have ImGui restore its own state. Without the last one, the text and shapes
    // after it would be drawn with a program that reads no texture.
    dl->AddCallback(UseFlatFill, &flat);
    dl->AddRectFilled(b.min, b.max, col);
    dl->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

void RadialFill(ImDrawList* dl, const Box& b, float amount, ImU32 col) {
    // A pie from the top, clockwise, cut to the box: rays to the box's edge, corners included.
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0.0f) return;
    ImVec2 c = b.centre();
    float hw = b.w() * 0.5f, hh = b.h() * 0.5f;
    // Angle 0 points up and grows clockwise. The ray ends at whichever side it meets first, so the
    // smaller of the two distances is taken; a ray parallel to a side gets a huge distance in
    // place of a division by nearly zero.
    auto edge = [&](float a) {
        float dx = std::sin(a), dy = -std::cos(a);
        float t = std::min(std::fabs(dx) > 1e-5f ? hw / std::fabs(dx) : 1e9f, std::fabs(dy) > 1e-5f ? hh / std::fabs(dy) : 1e9f);
        return ImVec2{c.x + dx * t, c.y + dy * t};
    };
    float end = amount * 2.0f * kPi;
    std::vector<float> angles;
    for (float a = 0.0f; a < end; a += 0.06f) angles.push_back(a);
    // The angle from straight up to the top right corner, pi/4 for a square box; the other three
    // follow by symmetry. Without rays exactly at the corners, the triangle spanning one would cut
    // it off.
    float cornerA = std::atan2(hw, hh);
    for (float ca : {cornerA, kPi - cornerA, kPi + cornerA, 2.0f * kPi - cornerA})
        if (ca < end) angles.push_back(ca);
    angles.push_back(end);
    // The corner angles were appended after the even steps, and the triangles need neighbouring
    // angles next to each other.
    std::sort(angles.begin(), angles.end());
    for (std::size_t k = 0; k + 1 < angles.size(); ++k) dl->AddTriangleFilled(c, edge(angles[k]), edge(angles[k + 1]), col);
}

// Tries the sprite's vector shape first and falls back to a filled box. The fill method matters
// for the box alone: a named shape is drawn whole whatever fillAmount says.
void DrawImage(ImDrawList* dl, const Image& img, const Box& b, const Color& tint, bool isButton, float scale,
               Canvas::FlatFill& flat) {
    float alpha = img.renderedAlpha();
    if (alpha <= 0.001f || tint.a * alpha <= 0.001f) return;
    ImU32 col = Col(tint, alpha);
    if (!img.sprite.empty()) {
        Color c = tint;
        // An untinted, nearly white star turns gold; a star with a colour of its own keeps it.
        if ((img.sprite == "star") && c.r > 0.99f && c.g > 0.99f && c.b > 0.99f) c = {1.0f, 0.78f, 0.2f, c.a};
        if (DrawNamedSprite(dl, b, img.sprite, Col(c, alpha))) return;
    }
    const Vec2 canvas = layout::CanvasSize();
    // The box is in window pixels, so the canvas size is scaled to match. One canvas unit of slack
    // keeps rounding in the layout from missing a full-screen image.
    bool fullScreen = b.w() >= (canvas.x - 1.0f) * scale && b.h() >= (canvas.y - 1.0f) * scale;
    float rounding = fullScreen ? 0.0f : std::min(6.0f * scale, std::min(b.w(), b.h()) * 0.2f);
    switch (img.fillMethod) {
        case ImageFill::Horizontal: {
            float f = std::clamp(img.fillAmount, 0.0f, 1.0f);
            if (f <= 0.0f) return;
            // The corner radius shrinks with the bar: at 2 per cent of a 200 px box the bar is 4
            // px wide and the radius at most 2.
            dl->AddRectFilled(b.min, {b.min.x + b.w() * f, b.max.y}, col, std::min(rounding, b.w() * f * 0.5f));
            return;
        }
        case ImageFill::Radial:
            RadialFill(dl, b, img.fillAmount, col);
            return;
        case ImageFill::None:
            break;
    }
    // Buttons stay out of this path because they still need the highlight and edge below, and the
    // function returns here.
    if (fullScreen && !isButton) {
        FillWhole(dl, b, col, flat);
        return;
    }
    dl->AddRectFilled(b.min, b.max, col, rounding);
    if (isButton) {
        // A soft top light and an edge: buttons read as raised.
        ImU32 top = IM_COL32(255, 255, 255, static_cast<int>(30 * alpha)), none = IM_COL32(255, 255, 255, 0);
        dl->AddRectFilledMultiColor({b.min.x + 1.0f, b.min.y + 1.0f}, {b.max.x - 1.0f, b.min.y + b.h() * 0.55f}, top, top,
                                    none, none);
        dl->AddRect(b.min, b.max, IM_COL32(255, 255, 255, static_cast<int>(50 * alpha * tint.a)), rounding, 0,
                    std::max(1.0f, scale));
    }
}

// ---- Text ----------------------------------------------------------------------------------------

// Draws a text fitted to a canvas rect (app/render/TextFit.h: the headless layout fits it alike).
void DrawText(ImDrawList* dl, const std::string& text, float fontSize, TextAlign align, const Color& color,
              const Rect& r, const CanvasPlacement& p, float alphaScale) {
    if (text.empty() || color.a * alphaScale <= 0.001f) return;
    // The fit is worked out in canvas units and scaled afterwards, so line breaks do not depend on
    // the window size.
    const text::Fitted fitted = text::Fit(text, fontSize, r.w, r.h);
    // Glyphs never go below 6 px, while the line positions below still follow the fitted size.
    const float px = std::max(6.0f, fitted.size * p.scale);
    // Weight follows the size the text asked for, not the fitted one, so shrinking a heading to
    // fit does not change its weight.
    ImFont* font = PickFont(px, text::Bold(fontSize));
    const Rect ink = text::InkRect(fitted, r, align);
    ImU32 col = Col(color, alphaScale);
    ImU32 shadow = IM_COL32(0, 0, 0, static_cast<int>(std::clamp(color.a * alphaScale, 0.0f, 1.0f) * 110.0f));
    float sh = std::max(1.0f, px / 22.0f);
    for (std::size_t k = 0; k < fitted.lines.size(); ++k) {
        const text::Line& l = fitted.lines[k];
        Vec2 at = p.ToWindow(text::LineX(fitted, k, r, align), ink.y + fitted.size * text::kLineSpacing * static_cast<float>(k));
        // begin and end are offsets into the original string, so text must stay unchanged while
        // its lines are drawn.
        const char* begin = text.data() + l.begin;
        const char* end = text.data() + l.end;
        dl->AddText(font, px, {at.x + sh, at.y + sh}, shadow, begin, end);
        dl->AddText(font, px, {at.x, at.y}, col, begin, end);
    }
}

}  // namespace

CanvasPlacement CanvasPlacement::Current() {
    CanvasPlacement p;
    p.scale = layout::CanvasScale();
    p.size = layout::CanvasSize();
    return p;
}

// Needs an ImGui context. It fails when the regular face is missing or loads in no size; a missing
// bold face is fine, since PickFont then uses the regular list.
bool LoadCanvasFonts() {
    ImGuiIO& io = ImGui::GetIO();
    const char* regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char* bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::error_code ec;
    if (!std::filesystem::exists(regular, ec)) return false;
    // Static because ImGui keeps the pointer and reads the ranges later, when the atlas is built;
    // a local vector would be gone by then.
    static ImVector<ImWchar> ranges;
    if (ranges.empty()) {
        for (const GlyphRange& r : kCanvasGlyphRanges) {
            ranges.push_back(static_cast<ImWchar>(r.first));
            ranges.push_back(static_cast<ImWchar>(r.last));
        }
        // ImGui reads pairs of first and last characters until it meets a zero.
        ranges.push_back(0);
    }
    ImFontConfig cfg;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = false;  // unrounded advances: the widths app/render/TextFit.cpp measures
    auto& fonts = Fonts();
    // A repeated call starts with empty lists, so pointers from an earlier load are not mixed with
    // the new ones.
    fonts.regular.clear();
    fonts.bold.clear();
    // The first font is ImGui's default (the immediate-mode screens use it).
    for (float size : {16.0f, 12.0f, 20.0f, 26.0f, 34.0f, 46.0f, 62.0f}) {
        ImFont* f = io.Fonts->AddFontFromFileTTF(regular, size, &cfg, ranges.Data);
        if (f) fonts.regular.push_back({size, f});
    }
    if (std::filesystem::exists(bold, ec))
        for (float size : {26.0f, 38.0f, 52.0f, 72.0f}) {
            ImFont* f = io.Fonts->AddFontFromFileTTF(bold, size, &cfg, ranges.Data);
            if (f) fonts.bold.push_back({size, f});
        }
    auto bySize = [](auto& a, auto& b) { return a.first < b.first; };
    // Size 16 was loaded first to become the default, so the list is out of order until here, and
    // PickFont needs it ascending.
    std::sort(fonts.regular.begin(), fonts.regular.end(), bySize);
    std::sort(fonts.bold.begin(), fonts.bold.end(), bySize);
    return !fonts.regular.empty();
}

// The same hit test as a finger's on the page: the topmost shown tap-catching object, bubbled up to the
// nearest one that handles taps.
GameObject* Canvas::HitTest(Vec2 p) { return touch::TapTargetAt(p); }

// Call it while the GL context that linked the program is still current. Putting flat_ back to its
// starting state lets the next fill link the program again, in a new context if need be.
void Canvas::ReleaseGl() {
    if (flat_.program) glDeleteProgram(flat_.program);
    flat_ = FlatFill{};
}

// Forgets the press, drag, hover and open list together, so a release that comes later finds no
// pressed object and clicks nothing. The last pointer position is kept.
void Canvas::ResetPointer() {
    pressed_ = {};
    dragging_ = {};
    openDropdown_ = {};
    hovered_ = {};
    pointerDown_ = false;
}

void Canvas::PointerMove(Vec2 p) {
    pointer_ = p;
    hovered_ = HitTest(p);
    // The drag goes on when the pointer leaves the slider, because the object was remembered at
    // the press and is not looked up again.
    if (GameObject* d = dragging_.get())
        if (auto* s = d->GetComponent<Slider>()) DragSlider(*s, p);
}

// Gives the row under p, -1 when no dropdown is open and -2 when p lies outside the list. The
// list's place is computed just as in DrawDropdownList; change both together, or clicks will pick
// a row other than the one shown.
int Canvas::DropdownRowAt(Vec2 p) const {
    GameObject* o = openDropdown_.get();
    if (!o) return -1;
    auto* d = o->GetComponent<Dropdown>();
    if (!d) return -1;
    Rect r = layout::ScreenRect(*o);
    float rowH = std::max(28.0f, r.h * 0.9f);
    float listH = rowH * static_cast<float>(d->options.size());
    float top = r.y + r.h;
    // The list opens upwards when it would run off the bottom. On a canvas 720 high, a dropdown at
    // y 600 and 60 high with five options has rows of 54 and a list of 270; 660 + 270 is too far
    // down, so top becomes 330.
    if (top + listH > layout::CanvasSize().y) top = std::max(0.0f, r.y - listH);
    Rect list{r.x, top, r.w, listH};
    if (!list.Contains(p.x, p.y)) return -2;
    return static_cast<int>((p.y - top) / rowH);
}

bool Canvas::PointerDown(Vec2 p) {
    pointer_ = p;
    pointerDown_ = true;
    if (openDropdown_) {
        // The row has to be found before openDropdown_ is cleared, because DropdownRowAt reads it.
        // The list is then closed before setValue runs, so whatever the new value sets off finds
        // no list open.
        int row = DropdownRowAt(p);
        GameObject* o = openDropdown_.get();
        openDropdown_ = {};
        if (row >= 0 && o && o->activeInHierarchy()) {
            auto* d = o->GetComponent<Dropdown>();
            if (d && d->interactable) {
                // Reported before the value is set, so onChange sees the scene as it was when the
                // player picked.
                Tell(Change::Kind::Pick, o, static_cast<float>(row));
                d->setValue(row);
            }
        }
        pressed_ = {};
        return true;  // a click while the list is open only picks or closes it
    }
    GameObject* hit = HitTest(p);
    // Kept until the release, which compares the object under the pointer with this one.
    pressed_ = hit;
    if (!hit) return false;
    if (auto* s = hit->GetComponent<Slider>(); IsShownEnabled(s) && s->interactable) {
        dragging_ = hit;
        // A press on the track moves the knob there at once, without waiting for a movement.
        DragSlider(*s, p);
    }
    return true;
}

// Returns true whenever the press had begun on an object, even if no click follows, so the caller
// knows the release belongs to the interface.
bool Canvas::PointerUp(Vec2 p) {
    pointer_ = p;
    pointerDown_ = false;
    dragging_ = {};
    // The press is taken out before a handler runs, so a handler that changes the scene leaves no
    // stale press behind.
    GameObject* was = pressed_.get();
    pressed_ = {};
    if (!was) return false;
    if (HitTest(p) != was) return true;  // released elsewhere: no click, as on a touch screen
    if (auto* b = was->GetComponent<Button>(); IsShownEnabled(b)) {
        Tell(Change::Kind::Tap, was);
        b->Tap();
    } else if (auto* t = was->GetComponent<Toggle>(); IsShownEnabled(t)) {
        Tell(Change::Kind::Tap, was);
        t->Tap();
    } else if (auto* d = was->GetComponent<Dropdown>(); IsShownEnabled(d)) {
        // Opening changes no value and is not reported; the pick is, in PointerDown. An empty list
        // does not open.
        if (d->interactable && !d->options.empty()) openDropdown_ = was;
    }
    return true;
}

void Canvas::DragSlider(Slider& s, Vec2 p) {
    if (!s.interactable || !s.gameObject()->activeInHierarchy()) return;
    Rect r = layout::ScreenRect(*s.gameObject());
    // The same inset as the track in DrawObject, so the knob sits under the pointer.
    float inset = std::min(r.h * 0.5f, r.w * 0.1f);
    // For a slider at x 100, 200 wide and 40 high the inset is 20. A pointer at 160 gives 40 / 160
    // = 0.25, which is 2.5 on a range of 0 to 10, or 3 with wholeNumbers. The lower bound of 1
    // avoids dividing by zero on a very narrow slider.
    float t = (p.x - (r.x + inset)) / std::max(1.0f, r.w - 2.0f * inset);
    t = std::clamp(t, 0.0f, 1.0f);
    float v = s.minValue + t * (s.maxValue - s.minValue);
    if (s.wholeNumbers) v = std::round(v);
    // Reports the final value, after clamping and rounding, and does so for each movement, even
    // one that leaves the value unchanged.
    Tell(Change::Kind::Slide, s.gameObject(), v);
    s.setValue(v);
}

void Canvas::Tell(Change::Kind kind, GameObject* object, float value) const {
    if (onChange) onChange(Change{kind, object, value});
}

// Paints from back to front: world labels, hurt flash, crosshair, widgets, the open dropdown list,
// then the fade. ImGui draws in the order of the calls, so moving a step changes what covers what.
void Canvas::Draw(ImDrawList* dl, const Frame& f, const render::Interface& ui) {
    const float sc = f.placement.scale;
    // An object can be hidden without the mouse moving, so hover and open list are checked again
    // here before they are used for drawing.
    if (hovered_ && !hovered_.get()->activeInHierarchy()) hovered_ = {};
    if (openDropdown_ && !openDropdown_.get()->activeInHierarchy()) openDropdown_ = {};

    // World-space labels first, under the interface.
    for (const render::WorldLabel& l : ui.labels) {
        // Each label is centred in a 400 x 80 rect around its point; the clamp keeps the font size
        // between 9 and 90 canvas units.
        DrawText(dl, l.text->text, 30.0f * std::clamp(l.text->characterSize, 0.3f, 3.0f), TextAlign::Center,
                 l.text->color, Rect{l.canvas.x - 200.0f, l.canvas.y - 40.0f, 400.0f, 80.0f}, f.placement, 1.0f);
    }

    // The player's hurt flash: a red edge that fades out.
    if (ui.hurt > 0.0f) {
        float a = ui.hurt * 0.38f;
        Box full = ToBox(Rect{0, 0, f.placement.size.x, f.placement.size.y}, f.placement);
        ImU32 red = IM_COL32(200, 20, 10, static_cast<int>(a * 255)), clear = IM_COL32(200, 20, 10, 0);
        // The band is 15 per cent of the height on all four sides, so it looks equally thick on a
        // wide window.
        float e = full.h() * 0.15f;
        // The four colours go clockwise from the top left corner, which is why red and clear
        // change places from one edge to the next.
        dl->AddRectFilledMultiColor(full.min, {full.max.x, full.min.y + e}, red, red, clear, clear);
        dl->AddRectFilledMultiColor({full.min.x, full.max.y - e}, full.max, clear, clear, red, red);
        dl->AddRectFilledMultiColor(full.min, {full.min.x + e, full.max.y}, red, clear, clear, red);
        dl->AddRectFilledMultiColor({full.max.x - e, full.min.y}, full.max, clear, red, red, clear);
    }
    // The default crosshair appears only when the scene brings none of its own.
    if (f.missionRunning && !ui.sceneCrosshair) {
        Vec2 c = f.placement.ToWindow(f.placement.size.x * 0.5f, f.placement.size.y * 0.5f);
        DrawCrosshair(dl, {c.x, c.y}, 30.0f * sc, IM_COL32(255, 255, 255, 220));
    }

    for (const GameObject* o : ui.widgets) DrawObject(dl, *o, f);
    // After all widgets, so that the open list lies over the ones below its dropdown.
    DrawDropdownList(dl, f);

    // The level-load fade covers everything but the fade's own image, if it has one.
    if (ui.fade.a > 0.0f) FillWhole(dl, ToBox(Rect{0, 0, f.placement.size.x, f.placement.size.y}, f.placement), Col(ui.fade), flat_);
}

// Draws one object in three layers: its images, then the moving parts of its toggle, dropdown or
// slider, then its texts, whatever the order of the components.
void Canvas::DrawObject(ImDrawList* dl, const GameObject& o, const Frame& f) {
    const float sc = f.placement.scale;
    const Rect rect = layout::ScreenRect(o);
    Box b = ToBox(rect, f.placement);
    auto* button = o.GetComponent<Button>();
    auto* toggle = o.GetComponent<Toggle>();
    auto* dropdown = o.GetComponent<Dropdown>();
    auto* slider = o.GetComponent<Slider>();
    // A disabled button is treated as absent, so its image keeps its plain colour unless a toggle
    // or dropdown is there as well.
    if (button && !button->enabled()) button = nullptr;
    bool interactable = true;
    if (button) interactable = button->interactable;
    else if (toggle) interactable = toggle->interactable;
    else if (dropdown) interactable = dropdown->interactable;
    // No hover look while a mission runs, and none for a pressed button either, since down builds
    // on hover.
    bool hover = !f.missionRunning && hovered_.get() == &o;
    bool down = hover && pressed_.get() == &o && pointerDown_;

    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (auto* img = dynamic_cast<Image*>(c.get())) {
            Color tint = img->color;
            bool tinted = button || toggle || dropdown;
            if (tinted) {
                if (!interactable) tint = Greyed(tint);
                else if (down) tint = Scale(tint, 0.78f);
                else if (hover) tint = Scale(tint, 1.12f, 0.06f);
            }
            // The raised edge is meant for plain boxes; a button whose image names a sprite goes
            // without it.
            DrawImage(dl, *img, b, tint, button != nullptr && img->sprite.empty(), sc, flat_);
        }
    }
    // With no image there is nothing to tint, so hover and press show as a faint white overlay.
    if (button && !o.GetComponent<Image>() && hover && interactable)
        dl->AddRectFilled(b.min, b.max, IM_COL32(255, 255, 255, down ? 20 : 35), 4.0f * sc);

    if (toggle && toggle->enabled()) {
        float s = std::min(b.h(), b.w()) * 0.7f;
        // A box less than 1.6 times as wide as high gets the tick box in its centre, a wider one
        // at its left end. At 200 x 40 the tick box is 28 wide and starts 6 px from the left.
        bool square = b.w() < b.h() * 1.6f;
        ImVec2 bmin = square ? ImVec2{b.centre().x - s / 2, b.centre().y - s / 2}
                             : ImVec2{b.min.x + (b.h() - s) / 2, b.centre().y - s / 2};
        ImVec2 bmax{bmin.x + s, bmin.y + s};
        Color frame = interactable ? Color{0.95f, 0.95f, 0.92f, 1.0f} : Color{0.6f, 0.6f, 0.6f, 0.7f};
        dl->AddRectFilled(bmin, bmax, IM_COL32(15, 18, 24, 200), s * 0.15f);
        dl->AddRect(bmin, bmax, Col(frame), s * 0.15f, 0, std::max(1.5f, s * 0.08f));
        if (toggle->isOn()) {
            ImVec2 pts[3] = {{bmin.x + s * 0.2f, bmin.y + s * 0.52f}, {bmin.x + s * 0.42f, bmin.y + s * 0.74f},
                             {bmin.x + s * 0.8f, bmin.y + s * 0.28f}};
            dl->AddPolyline(pts, 3, Col(Color{0.98f, 0.7f, 0.2f, 1.0f}), 0, std::max(2.0f, s * 0.14f));
        }
    }
    if (dropdown && dropdown->enabled()) {
        float a = std::min(b.h() * 0.18f, 10.0f * sc);
        ImVec2 c{b.max.x - b.h() * 0.45f, b.centre().y};
        bool open = openDropdown_.get() == &o;
        // Turns the arrow upside down while the list is open.
        float d = open ? -1.0f : 1.0f;
        dl->AddTriangleFilled({c.x - a, c.y - a * 0.5f * d}, {c.x + a, c.y - a * 0.5f * d}, {c.x, c.y + a * 0.6f * d},
                              IM_COL32(240, 240, 235, 230));
    }
    if (slider && slider->enabled()) {
        float inset = std::min(b.h() * 0.5f, b.w() * 0.1f);
        float range = slider->maxValue - slider->minValue;
        // Equal minimum and maximum would divide by zero; the knob then rests at the left end.
        float t = range != 0.0f ? std::clamp((slider->value() - slider->minValue) / range, 0.0f, 1.0f) : 0.0f;
        float th = std::max(4.0f * sc, b.h() * 0.22f);
        float x0 = b.min.x + inset, x1 = b.max.x - inset, cy = b.centre().y;
        float hx = x0 + (x1 - x0) * t;
        bool live = slider->interactable;
        dl->AddRectFilled({x0, cy - th / 2}, {x1, cy + th / 2}, IM_COL32(10, 12, 18, 200), th / 2);
        dl->AddRectFilled({x0, cy - th / 2}, {hx, cy + th / 2},
                          live ? IM_COL32(237, 158, 41, 255) : IM_COL32(130, 130, 130, 200), th / 2);
        float r = std::max(7.0f * sc, b.h() * 0.42f);
        // The knob stays bright during a drag even when the pointer has moved off the slider.
        bool active = dragging_.get() == &o || hover;
        dl->AddCircleFilled({hx, cy}, r, IM_COL32(0, 0, 0, 90), 24);
        dl->AddCircleFilled({hx, cy}, r * 0.9f, live ? (active ? IM_COL32(255, 255, 255, 255) : IM_COL32(235, 235, 228, 255))
                                                     : IM_COL32(160, 160, 160, 220), 24);
    }
    // A second pass over the components, so that a text listed before an image is still drawn on
    // top of it.
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (auto* t = dynamic_cast<Text*>(c.get()))
            DrawText(dl, t->text, t->fontSize, t->align, t->color, rect, f.placement, 1.0f);
    }
}

void Canvas::DrawDropdownList(ImDrawList* dl, const Frame& f) {
    GameObject* o = openDropdown_.get();
    if (!o) return;
    auto* d = o->GetComponent<Dropdown>();
    if (!d || d->options.empty()) return;
    const float sc = f.placement.scale;
    Rect r = layout::ScreenRect(*o);
    float rowH = std::max(28.0f, r.h * 0.9f);
    float listH = rowH * static_cast<float>(d->options.size());
    float top = r.y + r.h;
    if (top + listH > layout::CanvasSize().y) top = std::max(0.0f, r.y - listH);
    Box list = ToBox(Rect{r.x, top, r.w, listH}, f.placement);
    dl->AddRectFilled({list.min.x + 4 * sc, list.min.y + 6 * sc}, {list.max.x + 4 * sc, list.max.y + 6 * sc},
                      IM_COL32(0, 0, 0, 90), 6.0f * sc);
    dl->AddRectFilled(list.min, list.max, IM_COL32(28, 33, 43, 250), 6.0f * sc);
    // Uses the last known pointer position. The results -1 and -2 match no row, so nothing lights
    // up when the pointer is outside.
    int hoverRow = DropdownRowAt(pointer_);
    for (std::size_t k = 0; k < d->options.size(); ++k) {
        Rect rr{r.x, top + rowH * static_cast<float>(k), r.w, rowH};
        Box rb = ToBox(rr, f.placement);
        // The current choice is marked first and the hover light goes over it, so both show when
        // they fall on the same row.
        if (static_cast<int>(k) == d->value())
            dl->AddRectFilled(rb.min, rb.max, IM_COL32(237, 158, 41, 90), 4.0f * sc);
        if (static_cast<int>(k) == hoverRow) dl->AddRectFilled(rb.min, rb.max, IM_COL32(255, 255, 255, 30), 4.0f * sc);
        // The text keeps 14 units free on the left and 10 on the right, and its size is held to 24
        // on tall rows.
        DrawText(dl, d->options[k], std::min(24.0f, rowH * 0.62f), TextAlign::Left, Color{0.95f, 0.95f, 0.92f, 1},
                 Rect{rr.x + 14, rr.y, rr.w - 24, rr.h}, f.placement, 1.0f);
    }
}

}  // namespace hm::desktop
