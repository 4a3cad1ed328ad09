// The interface drawn by Dear ImGui into a texture of its own, for the world's drawing to lay over the
// world as it scales it into the view, while the interface holds still: a frame that draws just what
// the last one drew draws it into the layer once and then keeps it, so a software renderer draws the
// interface only when it changes. An interface that moves (a fade, a pop-up rising) is drawn straight
// over the world as before.
#pragma once

#include <vector>

struct ImDrawData;

namespace hm::desktop {

class InterfaceLayer {
public:
    InterfaceLayer() = default;
    InterfaceLayer(const InterfaceLayer&) = delete;
    InterfaceLayer& operator=(const InterfaceLayer&) = delete;

    // The layer's texture of `width` x `height` pixels holding `data` (drawn over nothing: each colour
    // times its cover), or 0 when `data` is not what the last frame drew (the caller draws it straight).
    // Needs a current GL context.
    unsigned Update(const ImDrawData& data, int width, int height);
    // Frees the texture and its framebuffer (before the GL context goes).
    void Release();

private:
    // Whether `data` draws what the last frame's did; it is the last from then on.
    bool SameAsLast(const ImDrawData& data);

    unsigned framebuffer_ = 0, texture_ = 0;
    int width_ = 0, height_ = 0;
    bool filled_ = false;  // the texture holds the last frame's interface
    // The last frame's draw data and this frame's, written out byte by byte.
    std::vector<unsigned char> last_, frame_;
};

}  // namespace hm::desktop
