// The interface drawn by Dear ImGui into a texture of its own, for the window to lay over the world once
// the world is in the view, while the interface holds still: a frame that draws just what the last one
// drew draws it into the layer once and then keeps it, so a software renderer draws the interface only
// when it changes, and lays it only over the part of the view the interface covers. An interface that
// moves (a fade, a pop-up rising) is drawn straight over the world as before.
#pragma once

#include <vector>

#include "platform/math.h"

struct ImDrawData;

namespace hm::desktop {

class InterfaceLayer {
public:
    InterfaceLayer() = default;
    InterfaceLayer(const InterfaceLayer&) = delete;
    InterfaceLayer& operator=(const InterfaceLayer&) = delete;

    // Whether the layer of `width` x `height` pixels holds `data` (drawn over nothing: each colour times its
    // cover); false when `data` is not what the last frame drew (the caller draws it straight). With
    // `fadeApart` a flat colour over the whole canvas drawn last (a fade) is left out of the layer and
    // its comparison, for the caller to lay over the world as fade() and Draw to lay over the layer.
    // Needs a current GL context.
    bool Update(const ImDrawData& data, int width, int height, bool fadeApart);
    // The fade left out of the layer (alpha 0: none).
    const Color& fade() const { return fade_; }
    // Lays the layer over the window's framebuffer (its bottom-left corner at the window's), only over the
    // cells of the view its interface touches, under the fade (which the picture under it already has
    // over the world).
    void Draw();
    // Frees the texture, its framebuffer and its cells (before the GL context goes).
    void Release();

    // The side in pixels of the square cells the layer is laid over in.
    static constexpr int kCell = 16;

private:
    // The fade at the end of `data`'s last list, if there is one: fade_ and the commands, vertices and
    // indices before it (else all of them).
    void FindFade(const ImDrawData& data, bool fadeApart);
    // Whether `data` (up to the fade) draws what the last frame's did; it is the last from then on.
    bool SameAsLast(const ImDrawData& data, bool fadeApart);
    // The rows of cells `data`'s triangles touch, as the two triangles of each run of them along a row.
    void FindCovered(const ImDrawData& data);
    bool MakeProgram();

    unsigned framebuffer_ = 0, texture_ = 0;
    unsigned program_ = 0, fadedProgram_ = 0, vao_ = 0, vbo_ = 0;  // the layer as it is; under a fade
    int sizeUniform_ = -1, fadedSizeUniform_ = -1, fadeUniform_ = -1;
    Color fade_{0, 0, 0, 0};
    int keptCommands_ = 0, keptVertices_ = 0, keptIndices_ = 0;  // of the last list, before the fade
    int width_ = 0, height_ = 0;
    bool filled_ = false;  // the texture holds the last frame's interface
    int coveredVertices_ = 0;
    // The last frame's draw data and this frame's, written out byte by byte.
    std::vector<unsigned char> last_, frame_;
    std::vector<unsigned char> cells_;  // a cell touched (1) or not, row by row from the bottom
    std::vector<float> covered_;        // the runs' corners, x y in pixels from the bottom-left
};

}  // namespace hm::desktop
