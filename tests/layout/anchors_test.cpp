// Anchored rects, the canvas that covers any screen, and text fitted to a rect.
#include <gtest/gtest.h>

#include <string>

#include "app/render/TextFit.h"
#include "platform/layout.h"
#include "platform/scene.h"
#include "support/engine_fixture.h"

namespace hm {
namespace {

// Checks the layout arithmetic on screens of different shapes: pixels to canvas units, anchors to
// rects, and strings to lines at a size that fits. The anchor tests set the screen size, which is
// shared state of the layout module, and then ask for a widget's computed rect, so the size has to
// be set before each query. An object's own `rect` is its place on the 1280 x 720 canvas, whatever
// the current size. The text test needs no scene and runs outside the fixture.
class Anchors : public test::EngineFixture {};

// Failures are reported at the lines in here, so `what` has to name the case. The checks are not
// fatal, and all four numbers are compared even when the first is off.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.w, want.w, 0.01f) << what;
    EXPECT_NEAR(got.h, want.h, 0.01f) << what;
}

// The scale is the smaller of width / 1280 and height / 720, and the canvas is the screen divided
// by it. For 2340 x 1080 that is min(1.83, 1.5) = 1.5, giving 1560 x 720; for 1024 x 768 it is
// min(0.8, 1.07) = 0.8, giving 1280 x 960. The canvas is therefore never smaller than 1280 x 720
// either way.
TEST_F(Anchors, TheCanvasScalesByTheShorterSideAndCoversTheScreen) {
    struct Case {
        float w, h;
        Vec2 canvas;
        float scale;
    } cases[] = {
        {1280, 720, {1280, 720}, 1.0f},   {1920, 1080, {1280, 720}, 1.5f}, {2340, 1080, {1560, 720}, 1.5f},
        {2520, 1080, {1680, 720}, 1.5f},  {1024, 768, {1280, 960}, 0.8f},  {1080, 1080, {1280, 1280}, 0.84375f},
    };
    for (const Case& c : cases) {
        layout::SetScreenSize(c.w, c.h);
        EXPECT_NEAR(layout::CanvasScale(), c.scale, 1e-4f) << c.w << "x" << c.h;
        EXPECT_NEAR(layout::CanvasSize().x, c.canvas.x, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(layout::CanvasSize().y, c.canvas.y, 0.01f) << c.w << "x" << c.h;
    }
}

TEST_F(Anchors, EachAnchorFormFollowsItsPartOfTheParent) {
    // A parent panel stretched over the canvas with 100-unit margins, and children anchored in each way.
    GameObject* panel = CreateObject("Panel", nullptr);
    // The panel is 1080 x 520 at (100, 100) on the first canvas and 1080 x 760 on the second, and
    // the expected rects below are worked out from these.
    panel->SetAnchors(layout::Stretch(100, 100, 100, 100));
    struct Case {
        const char* name;
        // Offsets at a right or bottom anchor are negative to point inwards: x = 100 + 1080 - 10 -
        // 50 = 1120, y = 100 + 520 - 20 - 40 = 560. The grid's cell has a share of (1080 - 40) / 2
        // = 520, starts at 100 + 40 + 520 + 5 = 665 and is 520 - 10 = 510 wide.
        RectAnchors anchors;
        Rect at16by9, at4by3;  // 1280x720 and 1280x960 canvases
    } cases[] = {
        {"top left", layout::At(layout::kTopLeft, 10, 20, 50, 40), {110, 120, 50, 40}, {110, 120, 50, 40}},
        {"bottom right", layout::At(layout::kBottomRight, -10, -20, 50, 40), {1120, 560, 50, 40}, {1120, 800, 50, 40}},
        {"centre", layout::At(layout::kCentre, 0, 0, 100, 60), {590, 330, 100, 60}, {590, 450, 100, 60}},
        {"stretched", layout::Stretch(5, 5, 5, 5), {105, 105, 1070, 510}, {105, 105, 1070, 750}},
        {"across, at the bottom", layout::StretchX(1, -8, 30), {100, 582, 1080, 30}, {100, 822, 1080, 30}},
        {"down, at the right", layout::StretchY(1, 0, 20), {1160, 100, 20, 520}, {1160, 100, 20, 760}},
        {"the left half", layout::Span(layout::kTopLeft, layout::kBottom, 10, 20, 5, 30), {110, 120, 525, 470},
         {110, 120, 525, 710}},
        // A 2 x 2 grid over the panel less 40 at its left: the top right cell, 5 in from its share.
        {"a grid's cell", layout::GridCell({1, 0}, {2, 2}, 5, 40), {665, 105, 510, 250}, {665, 105, 510, 370}},
    };
    for (const Case& c : cases) {
        GameObject* o = CreateObject(c.name, panel);
        o->SetAnchors(c.anchors);
        // From the second row on the screen is still 4:3 here, which shows that the reference rect
        // does not depend on the current size.
        ExpectRect(o->rect, c.at16by9, std::string(c.name) + ": the reference rect");
        layout::SetScreenSize(1280, 720);
        ExpectRect(layout::Computed(*o), c.at16by9, std::string(c.name) + " at 16:9");
        layout::SetScreenSize(1024, 768);
        ExpectRect(layout::Computed(*o), c.at4by3, std::string(c.name) + " at 4:3");
    }
}

TEST_F(Anchors, ARectSetTheOldWayKeepsItsPlaceFromItsParentsCentreAndACornerAnchorKeepsItsCorner) {
    GameObject* bar = CreateObject("Bar", nullptr);
    bar->SetAnchors(layout::StretchX(0, 0, 84));
    GameObject* title = CreateObject("Title", bar);
    title->SetRect(600, 14, 80, 56);  // centred on the bar
    GameObject* money = CreateObject("Money", bar);
    // 20 in from the right edge of a bar 1280 wide: 1280 - 20 - 180 = 1080.
    money->SetAnchors(layout::At(layout::kTopRight, -20, 18, 180, 48));
    ExpectRect(money->rect, {1080, 18, 180, 48}, "the money's reference rect");
    GameObject* box = CreateObject("Box", nullptr);
    box->SetRect(340, 190, 600, 340);  // a dialog at the centre of the canvas

    layout::SetScreenSize(1280, 720);
    for (GameObject* o : {bar, title, money, box}) ExpectRect(layout::Computed(*o), o->rect, o->name() + " at 16:9");

    // The canvas gains 280 in width and nothing in height. Centred widgets move by half of that
    // (600 to 740, 340 to 480), and the one at the right by all of it (1080 to 1360).
    layout::SetScreenSize(2340, 1080);  // 1560 x 720
    ExpectRect(layout::Computed(*bar), {0, 0, 1560, 84}, "the bar stretches across");
    ExpectRect(layout::Computed(*title), {740, 14, 80, 56}, "the title stays at the bar's centre");
    ExpectRect(layout::Computed(*money), {1360, 18, 180, 48}, "the money stays 20 from the right edge");
    ExpectRect(layout::Computed(*box), {480, 190, 600, 340}, "the dialog stays at the centre");

    // A widget moved by its world position is drawn (and tapped) where it moved to, y up.
    box->localPosition = Vec3{10, 30, 0};
    // Up in the world is a smaller y on the canvas: 190 - 30 = 160, and 480 + 10 = 490 across.
    ExpectRect(layout::ScreenRect(*box), {490, 160, 600, 340}, "moved 10 right and 30 up");
}

TEST(TextFit, ATextKeepsItsSizeShrinksThenWrapsAtWordsAndSaysWhenNothingFits) {
    struct Case {
        const char* text;
        float size, w, h;
        bool shrinks, wraps, fits;
    } cases[] = {
        {"Play", 28, 300, 40, false, false, true},
        {"Sniper rifle", 28, 120, 40, true, false, true},
        {"Снайперская винтовка", 28, 150, 80, true, true, true},
        {"Снайперская винтовка", 28, 60, 20, true, true, false},
        {"Line one\nline two", 20, 200, 50, false, false, true},
    };
    for (const Case& c : cases) {
        const text::Fitted f = text::Fit(c.text, c.size, c.w, c.h);
        // A line break in the text itself gives two lines without any wrapping, so only lines
        // beyond these count as wrapped.
        const std::size_t ownLines = std::string(c.text).find('\n') == std::string::npos ? 1 : 2;
        EXPECT_EQ(f.size < c.size, c.shrinks) << c.text << " in " << c.w << "x" << c.h << ": size " << f.size;
        EXPECT_EQ(f.lines.size() > ownLines, c.wraps) << c.text << ": " << f.lines.size() << " lines";
        EXPECT_EQ(f.fits, c.fits) << c.text;
        // Holds for the row that does not fit as well: the size stops at the minimum and `fits`
        // reports the failure.
        EXPECT_GE(f.size, text::MinSize(c.size)) << c.text;
        if (c.fits) {
            EXPECT_LE(f.width, c.w + 0.5f) << c.text;
            EXPECT_LE(f.height, c.h + 0.5f) << c.text;
        }
        for (const text::Line& l : f.lines) {
            // `begin` and `end` are byte offsets into the original string, so they also work for
            // Cyrillic, where a letter takes two bytes. The space or break between two lines must
            // belong to neither.
            const std::string line = std::string(c.text).substr(l.begin, l.end - l.begin);
            EXPECT_FALSE(line.empty() || line.front() == ' ' || line.back() == ' ') << "'" << line << "'";
        }
    }
    // Widths grow with the size and the text, and Cyrillic is measured from the font (not as unknown glyphs).
    EXPECT_NEAR(text::Width("Play", 56, false), 2 * text::Width("Play", 28, false), 0.01f);
    EXPECT_GT(text::Width("Играть", 28, false), text::Width("Play", 28, false));
    EXPECT_GT(text::Width("WWW", 28, false), text::Width("iii", 28, false) * 1.5f);
}

}  // namespace
}  // namespace hm
