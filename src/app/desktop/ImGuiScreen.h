// The immediate-mode test screens (components' OnGUI) drawn with real Dear ImGui widgets in one window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gui.h"
#include "platform/math.h"

namespace hm::desktop {

class ImGuiScreen : public ImmediateGui {
public:
    // The look of the screens' window (and of every other ImGui widget): call once after creating the context.
    static void ApplyStyle();

    // Call inside an ImGui frame, around Engine::DrawGui. The window opens only when something is drawn.
    void BeginFrame(float uiScale);
    void EndFrame();
    bool windowOpen() const { return begun_; }
    int itemsThisFrame() const { return items_; }
    // Where the last frame drew the window and the first button labelled `label`, in ImGui's display
    // coordinates; nothing when it drew none.
    const std::optional<Rect>& lastWindowRect() const { return lastWindow_; }
    std::optional<Rect> LastButtonRect(std::string_view label) const;
    // Told of the player's press of a button and of each change typed into a field, as the runner's
    // `gui-press LABEL` and `gui-type INDEX TEXT` (the window's recording).
    std::function<void(const std::vector<std::string>& command)> onCommand;

    void Label(std::string_view text) override;
    bool Button(std::string_view text) override;
    std::string TextField(std::string_view text) override;
    void BeginHorizontal() override;
    void EndHorizontal() override;

private:
    void Place();
    bool begun_ = false;
    int horizontal_ = 0;
    bool firstInRow_ = true;
    int items_ = 0;
    int fields_ = 0;
    float scale_ = 1.0f;
    std::vector<std::pair<std::string, Rect>> buttons_, lastButtons_;
    std::optional<Rect> lastWindow_;
};

}  // namespace hm::desktop
