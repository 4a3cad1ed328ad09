#pragma once
// The characters the window's fonts are built with (no GL or ImGui here, so a test can check every
// shipped text against them). A character outside these ranges is drawn as ImGui's fallback glyph.

#include <algorithm>
#include <iterator>

namespace hm::desktop {

struct GlyphRange {
    char32_t first, last;  // inclusive
};

inline constexpr GlyphRange kCanvasGlyphRanges[] = {
    {0x0020, 0x00FF},  // Basic Latin and Latin-1 Supplement (ß ä ö ü é è ê à ç ñ ¿ ¡ ã õ â ô í ó ú « »)
    {0x0100, 0x017F},  // Latin Extended-A (œ and the rest of Europe's Latin letters)
    {0x0400, 0x052F},  // Cyrillic and Cyrillic Supplement
    {0x2010, 0x2027},  // dashes, typographic quotes, bullet, ellipsis
    {0x2030, 0x205E},  // per mille, primes, angle quotes
    {0x20AC, 0x20BD},  // the euro to the rouble sign
    {0x2190, 0x2193},  // arrows
    {0x2605, 0x2606},  // black and white stars
    {0x2DE0, 0x2DFF},  // Cyrillic Extended-A
    {0xA640, 0xA69F},  // Cyrillic Extended-B
};

inline bool CanvasFontsCover(char32_t c) {
    return std::any_of(std::begin(kCanvasGlyphRanges), std::end(kCanvasGlyphRanges),
                       [c](const GlyphRange& r) { return r.first <= c && c <= r.last; });
}

}  // namespace hm::desktop
