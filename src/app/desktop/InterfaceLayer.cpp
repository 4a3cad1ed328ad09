/*
 * Caches the interface as a texture and decides each frame whether that texture can stand in for
 * drawing it again. Update writes the draw data out as bytes and compares them with the last
 * frame's: a difference drops the cache, a match fills the texture once and lists the cells it
 * touches, and Draw then lays only those cells over the window. A fade found at the end of the
 * data stays out of both the comparison and the texture, so it can change while the cache holds.
 * Draw relies on the fade, size and cells left by the latest Update, and framebuffer_ stands for
 * all the GL objects existing.
 */
#include "app/desktop/InterfaceLayer.h"

#include "app/desktop/Canvas.h"
#include "app/desktop/GlShaders.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <string>

namespace hm::desktop {
namespace {

// Appends the value's raw bytes, so it suits only plain values without padding, whose equal values
// have equal bytes.
template <class T>
void Put(std::vector<unsigned char>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// An empty ImVector may pass a null pointer here, together with a size of 0, and then nothing is
// inserted.
void PutBytes(std::vector<unsigned char>& out, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// Each covered pixel of the window takes the layer's pixel over it (blended as colour plus the world
// times what the interface leaves uncovered), the fade over both: the picture under it has the fade
// over the world already, so the interface gives way to the fade and adds the fade where it covers.
const char* const kLayerVs = R"(
layout(location = 0) in vec2 aPos;
uniform vec2 uSize;
out vec2 vUv;
void main() {
    vUv = aPos / uSize;
    gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The layer's colour is already multiplied by its cover, so the fade's share is multiplied by that
// cover too. Take a black fade at 0.5, a layer pixel of colour 0.4 and cover 0.5, and a world of
// 0.8 that the fade has brought to 0.4. The shader gives 0.2 and blending adds 0.4 * 0.5, making
// 0.4, the same as fading the finished picture of 0.4 + 0.8 * 0.5 by half.
const char* const kLayerFs = R"(
in vec2 vUv;
uniform sampler2D uLayer;
out vec4 fragColor;
#ifdef FADE
uniform vec4 uFade;
void main() {
    vec4 over = texture(uLayer, vUv);
    fragColor = vec4(over.rgb * (1.0 - uFade.a) + uFade.rgb * (uFade.a * over.a), over.a);
}
#else
// Without a fade the layer's pixel as it is: a software renderer lays a texture this plain over the
// cells' rectangles on its fast path.
void main() { fragColor = texture(uLayer, vUv); }
#endif
)";

}  // namespace

// Recognises the fade by the shape of the last three commands and reads its colour from the
// vertices. Any mismatch returns early with alpha 0 and the kept counts covering the whole list.
// With no lists the kept counts stay as they were, and nothing reads them then.
void InterfaceLayer::FindFade(const ImDrawData& data, bool fadeApart) {
    fade_ = Color{0, 0, 0, 0};
    if (data.CmdListsCount == 0) return;
    const ImDrawList& list = *data.CmdLists[data.CmdListsCount - 1];
    keptCommands_ = list.CmdBuffer.Size;
    keptVertices_ = list.VtxBuffer.Size;
    keptIndices_ = list.IdxBuffer.Size;
    // Over the canvas alone (a screen drawn over it would have to stay over the fade): the fill's start,
    // its rectangle (the last four vertices) and the return to the canvas's drawing, at the very end.
    const int n = list.CmdBuffer.Size;
    // The kept counts apply to the last list alone, and a second list would mean something is
    // drawn besides the canvas.
    if (!fadeApart || data.CmdListsCount != 1 || n < 3) return;
    const ImDrawCmd &start = list.CmdBuffer[n - 3], &rect = list.CmdBuffer[n - 2], &back = list.CmdBuffer[n - 1];
    // The rectangle's six indices must be the last in the buffer, as keptIndices_ cuts everything
    // from its first index on.
    if (!Canvas::StartsWholeFill(start) || rect.UserCallback || rect.ElemCount != 6 ||
        back.UserCallback != ImDrawCallback_ResetRenderState ||
        static_cast<int>(rect.IdxOffset + rect.ElemCount) != list.IdxBuffer.Size || list.VtxBuffer.Size < 4)
        return;
    const int first = list.VtxBuffer.Size - 4;
    // Each index must point into the last four vertices. Otherwise cutting those vertices off
    // would leave out only part of what the rectangle uses.
    for (unsigned i = 0; i < rect.ElemCount; ++i)
        if (static_cast<int>(rect.VtxOffset + list.IdxBuffer[static_cast<int>(rect.IdxOffset + i)]) < first) return;
    const ImVec4 c = ImGui::ColorConvertU32ToFloat4(list.VtxBuffer[first].col);
    fade_ = Color{c.x, c.y, c.z, c.w};
    // With 104 vertices and 156 indices in the list, 100 vertices and 150 indices are kept, and
    // three commands fewer.
    keptCommands_ = n - 3;
    keptVertices_ = first;
    keptIndices_ = static_cast<int>(rect.IdxOffset);
}

bool InterfaceLayer::SameAsLast(const ImDrawData& data, bool fadeApart) {
    // Must come first, as the loop below reads the kept counts it sets.
    FindFade(data, fadeApart);
    frame_.clear();
    // The flag is part of the record, so switching it counts as a change even when the drawing is
    // the same.
    Put(frame_, fadeApart);
    Put(frame_, data.DisplayPos);
    Put(frame_, data.DisplaySize);
    Put(frame_, data.FramebufferScale);
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        const bool last = l == data.CmdListsCount - 1;
        const int vertices = last ? keptVertices_ : list.VtxBuffer.Size, indices = last ? keptIndices_ : list.IdxBuffer.Size;
        const int commands = last ? keptCommands_ : list.CmdBuffer.Size;
        PutBytes(frame_, list.VtxBuffer.Data, static_cast<std::size_t>(vertices) * sizeof(ImDrawVert));
        PutBytes(frame_, list.IdxBuffer.Data, static_cast<std::size_t>(indices) * sizeof(ImDrawIdx));
        // Commands are written field by field, not as whole structs, so padding bytes cannot make
        // equal frames differ.
        for (int c = 0; c < commands; ++c) {
            const ImDrawCmd& cmd = list.CmdBuffer[c];
            Put(frame_, cmd.ClipRect);
            Put(frame_, cmd.TextureId);
            Put(frame_, cmd.VtxOffset);
            Put(frame_, cmd.IdxOffset);
            Put(frame_, cmd.ElemCount);
            Put(frame_, cmd.UserCallback);
            Put(frame_, cmd.UserCallbackData);
        }
    }
    const bool same = frame_ == last_;
    // Swapping hands the old record's memory to frame_ for the next frame instead of allocating
    // again. When the records match, either one will do and nothing moves.
    if (!same) last_.swap(frame_);
    return same;
}

// Marks cells by each triangle's bounding box cut to its clip rectangle, which may mark a cell the
// triangle misses but not skip one it touches. Runs of marked cells then become rectangles in the
// vertex buffer. It needs width_ and height_ to be set already, and the fade's commands hidden, or
// the fade would mark the whole view.
void InterfaceLayer::FindCovered(const ImDrawData& data) {
    // Rounded up, so a partly filled cell at the edge counts: a width of 100 gives 7 columns, the
    // last one 4 pixels wide.
    const int cols = (width_ + kCell - 1) / kCell, rows = (height_ + kCell - 1) / kCell;
    cells_.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
    const ImVec2 origin = data.DisplayPos, scale = data.FramebufferScale;
    // Marks the cells under a rectangle of the display (y downwards), in pixels.
    auto mark = [&](float x0, float y0, float x1, float y1) {
        if (x1 <= x0 || y1 <= y0) return;
        const int c0 = static_cast<int>(std::max(x0, 0.0f)) / kCell, c1 = std::min(cols - 1, static_cast<int>(x1) / kCell);
        // The framebuffer's rows run upwards.
        const float b0 = static_cast<float>(height_) - y1, b1 = static_cast<float>(height_) - y0;
        // In a view 600 pixels high, a strip from y 0 to 10 spans 590 to 600 from the bottom and
        // marks rows 36 and 37.
        const int r0 = static_cast<int>(std::max(b0, 0.0f)) / kCell, r1 = std::min(rows - 1, static_cast<int>(b1) / kCell);
        // Casting to int cuts towards zero, so a rectangle ending at -5 would seem to reach cell
        // 0. The tests for negative ends keep it out.
        if (x1 < 0.0f || b1 < 0.0f || c0 > c1 || r0 > r1) return;
        for (int r = r0; r <= r1; ++r)
            std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(r * cols + c0), c1 - c0 + 1, 1);
    };
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback) continue;
            const float cx0 = (cmd.ClipRect.x - origin.x) * scale.x, cy0 = (cmd.ClipRect.y - origin.y) * scale.y,
                        cx1 = (cmd.ClipRect.z - origin.x) * scale.x, cy1 = (cmd.ClipRect.w - origin.y) * scale.y;
            for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                // Starting from the clip rectangle's opposite edges lets the first corner replace
                // them. A triangle wholly outside ends up with an empty rectangle, which mark
                // ignores.
                float x0 = cx1, y0 = cy1, x1 = cx0, y1 = cy0;
                for (unsigned k = 0; k < 3; ++k) {
                    const ImVec2 p = list.VtxBuffer[static_cast<int>(cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i + k)])].pos;
                    const float px = (p.x - origin.x) * scale.x, py = (p.y - origin.y) * scale.y;
                    x0 = std::min(x0, px);
                    y0 = std::min(y0, py);
                    x1 = std::max(x1, px);
                    y1 = std::max(y1, py);
                }
                mark(std::max(x0, cx0), std::max(y0, cy0), std::min(x1, cx1), std::min(y1, cy1));
            }
        }
    }
    covered_.clear();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols;) {
            // Joins neighbouring marked cells of a row into one run, so a wide panel costs two
            // triangles per row of cells rather than two per cell.
            if (!cells_[static_cast<std::size_t>(r * cols + c)]) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < cols && cells_[static_cast<std::size_t>(r * cols + c)]) ++c;
            // The far edges stop at the view's size, which keeps the texture coordinates within 0
            // to 1 in the partial cells.
            const auto x0 = static_cast<float>(start * kCell), x1 = static_cast<float>(std::min(c * kCell, width_));
            const auto y0 = static_cast<float>(r * kCell), y1 = static_cast<float>(std::min((r + 1) * kCell, height_));
            covered_.insert(covered_.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
        }
    coveredVertices_ = static_cast<int>(covered_.size() / 2);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(covered_.size() * sizeof(float)), covered_.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Builds both programs or neither. On failure framebuffer_ is still 0, so the next unchanged frame
// tries again.
bool InterfaceLayer::MakeProgram() {
    std::string error;
    program_ = LinkProgram(kLayerVs, kLayerFs, &error);
    fadedProgram_ = program_ ? LinkProgram(kLayerVs, kLayerFs, &error, "#define FADE 1\n") : 0;
    if (!fadedProgram_) {
        // program_ may be 0 here, which glDeleteProgram ignores.
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    for (unsigned p : {program_, fadedProgram_}) {
        glUseProgram(p);
        // The sampler keeps texture unit 0 for the program's life, so Draw only has to bind the
        // texture there.
        glUniform1i(glGetUniformLocation(p, "uLayer"), 0);
    }
    glUseProgram(0);
    sizeUniform_ = glGetUniformLocation(program_, "uSize");
    fadedSizeUniform_ = glGetUniformLocation(fadedProgram_, "uSize");
    fadeUniform_ = glGetUniformLocation(fadedProgram_, "uFade");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

// Two equal frames in a row are needed before the layer is used. A return of true leaves the layer
// ready for Draw, including the frames in which the texture was filled earlier and nothing is
// drawn into it.
bool InterfaceLayer::Update(const ImDrawData& data, int width, int height, bool fadeApart) {
    if (!SameAsLast(data, fadeApart)) {
        // It moves: drawn straight over the world until it holds still.
        filled_ = false;
        return false;
    }
    if (!framebuffer_) {
        if (!MakeProgram()) return false;
        glGenFramebuffers(1, &framebuffer_);
        glGenTextures(1, &texture_);
    }
    if (width != width_ || height != height_) {
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, kPictureFormat, width, height, 0, kPictureOrder, GL_UNSIGNED_BYTE, nullptr);
        // The texture has no mipmaps, and the default minifying filter would need them. Nearest
        // sampling fits because one texel lands on one pixel.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        width_ = width;
        height_ = height;
        // New storage has no defined content, so the interface must be drawn again even if its
        // data did not change.
        filled_ = false;
    }
    if (filled_) return true;
    filled_ = true;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // ImGui's blending (colour by its alpha, cover added) leaves each colour times its cover over nothing.
    // The fade's commands are left off the end of the list while it is drawn.
    ImVector<ImDrawCmd>* commands = data.CmdListsCount > 0 ? &data.CmdLists[data.CmdListsCount - 1]->CmdBuffer : nullptr;
    const int allCommands = commands ? commands->Size : 0;
    if (commands) commands->Size = keptCommands_;
    ImGui_ImplOpenGL3_RenderDrawData(const_cast<ImDrawData*>(&data));
    FindCovered(data);
    if (commands) commands->Size = allCommands;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

// Draws nothing when Update has not filled the layer or the interface touches no cell. Depth test,
// culling, scissor test and blending are left off afterwards.
void InterfaceLayer::Draw() {
    if (!filled_ || coveredVertices_ == 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The layer's colours already carry their cover, so they are added as they are: colour 0.5
    // with cover 0.5 over a world of 1.0 gives 0.5 + 1.0 * 0.5 = 1.0.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const bool faded = fade_.a > 0.0f;
    glUseProgram(faded ? fadedProgram_ : program_);
    glUniform2f(faded ? fadedSizeUniform_ : sizeUniform_, static_cast<float>(width_), static_cast<float>(height_));
    if (faded) glUniform4f(fadeUniform_, fade_.r, fade_.g, fade_.b, fade_.a);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, coveredVertices_);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
}

// Can be called repeatedly, as it ends at once when there is no framebuffer. With the size and
// last_ cleared, a later Update builds everything anew.
void InterfaceLayer::Release() {
    if (!framebuffer_) return;
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
    glDeleteProgram(program_);
    glDeleteProgram(fadedProgram_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    framebuffer_ = texture_ = program_ = fadedProgram_ = vbo_ = vao_ = 0;
    coveredVertices_ = 0;
    cells_.clear();
    covered_.clear();
    width_ = height_ = 0;
    filled_ = false;
    last_.clear();
}

}  // namespace hm::desktop
