// How a label's text fits its rect, measured with DejaVu Sans (the font the window draws with), so the
// window and the headless layout break and size every text alike. Sizes and widths are canvas units.
//
// A text keeps its size when it fits on its lines; otherwise it shrinks, down to MinSize, then wraps at
// word boundaries (at the largest size at which the wrapped text fits). A text that fits at none is left
// wrapped at the minimum size and marked as not fitting (the layout test reports it).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/ui.h"

namespace hm::text {

inline constexpr float kLineSpacing = 1.12f;  // line advance, in font sizes

// The room a text keeps from its rect's left and right edges (so a caption never touches its button's).
inline float SidePadding(float w) { return w < 60.0f ? w * 0.05f : 6.0f; }

struct Line {
    std::size_t begin = 0, end = 0;  // byte range of the text
    float width = 0.0f;
};

struct Fitted {
    float size = 0.0f;
    std::vector<Line> lines;
    float width = 0.0f;   // the widest line
    float height = 0.0f;  // from the first line's top to the last line's bottom
    bool fits = true;
};

// Whether a label of this size is drawn in the bold face.
inline bool Bold(float fontSize) { return fontSize >= 36.0f; }
// The smallest size a label of this size shrinks to.
float MinSize(float fontSize);
// The width of a single line of text at a size.
float Width(std::string_view text, float size, bool bold);
// The text's lines, sizes and extent in a w x h box (less its side padding).
Fitted Fit(const std::string& text, float fontSize, float w, float h);
// Where the fitted lines stand in the box (centred vertically, aligned horizontally); the line `k` starts
// at x = LineX(...) and the first line's top is at InkRect(...).y.
Rect InkRect(const Fitted& f, const Rect& box, TextAlign align);
float LineX(const Fitted& f, std::size_t k, const Rect& box, TextAlign align);

}  // namespace hm::text
