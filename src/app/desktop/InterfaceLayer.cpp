#include "app/desktop/InterfaceLayer.h"

#include "app/desktop/GlShaders.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>


namespace hm::desktop {
namespace {

template <class T>
void Put(std::vector<unsigned char>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

void PutBytes(std::vector<unsigned char>& out, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

}  // namespace

bool InterfaceLayer::SameAsLast(const ImDrawData& data) {
    frame_.clear();
    Put(frame_, data.DisplayPos);
    Put(frame_, data.DisplaySize);
    Put(frame_, data.FramebufferScale);
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        PutBytes(frame_, list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
        PutBytes(frame_, list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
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
    if (!same) last_.swap(frame_);
    return same;
}

unsigned InterfaceLayer::Update(const ImDrawData& data, int width, int height) {
    if (!SameAsLast(data)) {
        // It moves: drawn straight over the world until it holds still.
        filled_ = false;
        return 0;
    }
    if (!framebuffer_) {
        glGenFramebuffers(1, &framebuffer_);
        glGenTextures(1, &texture_);
    }
    if (width != width_ || height != height_) {
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        width_ = width;
        height_ = height;
        filled_ = false;
    }
    if (filled_) return texture_;
    filled_ = true;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // ImGui's blending (colour by its alpha, cover added) leaves each colour times its cover over nothing.
    ImGui_ImplOpenGL3_RenderDrawData(const_cast<ImDrawData*>(&data));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return texture_;
}

void InterfaceLayer::Release() {
    if (!framebuffer_) return;
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
    framebuffer_ = texture_ = 0;
    width_ = height_ = 0;
    filled_ = false;
    last_.clear();
}

}  // namespace hm::desktop
