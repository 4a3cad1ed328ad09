#include "app/render/TextFit.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

// The program's one copy of stb_truetype's and stb_rect_pack's code: Debian's Dear ImGui is built against
// them and leaves their code to the program (the window's font atlas packs with them).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace hm::text {
namespace {

// One face of DejaVu Sans and its advances by code point (at size 1), filled as they are asked for. The
// window's atlas takes its advances from the same font at the same scale, unrounded.
class Face {
public:
    explicit Face(const char* path) {
        std::ifstream in(path, std::ios::binary);
        data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        loaded_ = !data_.empty() &&
                  stbtt_InitFont(&info_, reinterpret_cast<const unsigned char*>(data_.data()), 0) != 0;
        if (loaded_) scale_ = stbtt_ScaleForPixelHeight(&info_, 1.0f);
        else std::fprintf(stderr, "[warn] text: cannot read the font %s; text widths are estimated\n", path);
        cached_.fill(-1.0f);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    float Advance(unsigned cp) {
        if (!loaded_) return 0.6f;
        if (cp < kCached && cached_[cp] >= 0.0f) return cached_[cp];
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info_, static_cast<int>(cp), &advance, &bearing);
        const float a = static_cast<float>(advance) * scale_;
        if (cp < kCached) cached_[cp] = a;
        return a;
    }

private:
    static constexpr unsigned kCached = 0x500;  // Latin and Cyrillic
    std::string data_;
    stbtt_fontinfo info_{};
    bool loaded_ = false;
    float scale_ = 1.0f;
    std::array<float, kCached> cached_{};
};

Face& FaceFor(bool bold) {
    static Face regular("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    static Face boldFace("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    return bold ? boldFace : regular;
}

// The next UTF-8 code point at text[i] (a broken sequence reads as U+FFFD, one byte).
unsigned Next(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (n < 0 || i + static_cast<std::size_t>(n) >= s.size()) {
        ++i;
        return n == 0 ? c : 0xFFFD;
    }
    unsigned cp = n == 0 ? c : c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((d & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += static_cast<std::size_t>(n) + 1;
    return cp;
}

float Measure(std::string_view text, std::size_t begin, std::size_t end, float size, Face& face) {
    float w = 0.0f;
    for (std::size_t i = begin; i < end;) w += face.Advance(Next(text, i));
    return w * size;
}

// Breaks at the text's own line breaks and, with wrapWidth > 0, at the spaces before a word that would
// pass wrapWidth (a word wider than the line stands alone on its line).
std::vector<Line> Break(const std::string& text, float size, float wrapWidth, Face& face) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        std::size_t lineBegin = start, pos = start;
        float lineW = 0.0f;
        std::size_t lineEnd = start;
        while (pos < nl) {
            std::size_t wordEnd = text.find(' ', pos);
            if (wordEnd == std::string::npos || wordEnd > nl) wordEnd = nl;
            const float candidate = Measure(text, lineBegin, wordEnd, size, face);
            if (wrapWidth > 0.0f && candidate > wrapWidth && lineEnd > lineBegin) {
                lines.push_back({lineBegin, lineEnd, lineW});
                lineBegin = pos;
                lineW = Measure(text, lineBegin, wordEnd, size, face);
            } else {
                lineW = candidate;
            }
            lineEnd = wordEnd;
            pos = wordEnd;
            while (pos < nl && text[pos] == ' ') ++pos;
        }
        lines.push_back({lineBegin, lineEnd, lineW});
        if (nl == text.size()) break;
        start = nl + 1;
    }
    return lines;
}

Fitted Lay(const std::string& text, float size, bool bold, float wrapWidth, float w, float h) {
    Fitted f;
    f.size = size;
    f.lines = Break(text, size, wrapWidth, FaceFor(bold));
    for (const Line& l : f.lines) f.width = std::max(f.width, l.width);
    f.height = size * (1.0f + kLineSpacing * static_cast<float>(f.lines.size() - 1));
    constexpr float kSlack = 0.5f;
    f.fits = f.width <= w + kSlack && f.height <= h + kSlack;
    return f;
}

}  // namespace

float MinSize(float fontSize) { return std::min(fontSize, std::max(12.0f, fontSize * 0.6f)); }

float Width(std::string_view text, float size, bool bold) { return Measure(text, 0, text.size(), size, FaceFor(bold)); }

Fitted Fit(const std::string& text, float fontSize, float w, float h) {
    const float minSize = MinSize(fontSize);
    w -= 2.0f * SidePadding(w);
    auto sizes = [&](auto&& tryAt) -> bool {
        for (float s = fontSize;; s = std::max(minSize, s * 0.94f)) {
            if (tryAt(s)) return true;
            if (s <= minSize) return false;
        }
    };
    const bool bold = Bold(fontSize);
    Fitted out;
    // First on its own lines, shrinking; then wrapped, from the full size down.
    if (sizes([&](float s) { return (out = Lay(text, s, bold, 0.0f, w, h)).fits; })) return out;
    if (sizes([&](float s) { return (out = Lay(text, s, bold, w, w, h)).fits; })) return out;
    return out;
}

namespace {
Rect Padded(const Rect& box) {
    const float pad = SidePadding(box.w);
    return Rect{box.x + pad, box.y, box.w - 2.0f * pad, box.h};
}
}  // namespace

Rect InkRect(const Fitted& f, const Rect& rect, TextAlign align) {
    const Rect box = Padded(rect);
    float x = box.x;
    if (align == TextAlign::Center) x = box.x + (box.w - f.width) * 0.5f;
    else if (align == TextAlign::Right) x = box.x + box.w - f.width;
    return Rect{x, box.y + (box.h - f.height) * 0.5f, f.width, f.height};
}

float LineX(const Fitted& f, std::size_t k, const Rect& rect, TextAlign align) {
    const Rect box = Padded(rect);
    const float lw = f.lines[k].width;
    if (align == TextAlign::Center) return box.x + (box.w - lw) * 0.5f;
    if (align == TextAlign::Right) return box.x + box.w - lw;
    return box.x;
}

}  // namespace hm::text
