/*
 * Turns the screens' immediate-mode calls into Dear ImGui widgets. BeginFrame resets the per-frame
 * state, the first widget opens the window through Place, and EndFrame closes it if it was opened
 * and keeps the window's and buttons' rectangles for queries until the next EndFrame. Widget calls
 * belong between the two, because the item and field counters that tell widgets apart restart with
 * each frame.
 */
#include "app/desktop/ImGuiScreen.h"

#include <imgui.h>

#include <algorithm>
#include <vector>

namespace hm::desktop {

namespace {

Rect ToRect(ImVec2 min, ImVec2 size) { return {min.x, min.y, size.x, size.y}; }

}  // namespace

void ImGuiScreen::ApplyStyle() {
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 6.0f;
    style.FrameRounding = 4.0f;
}

void ImGuiScreen::BeginFrame(float uiScale) {
    begun_ = false;
    horizontal_ = 0;
    firstInRow_ = true;
    items_ = 0;
    fields_ = 0;
    scale_ = uiScale;
    buttons_.clear();
}

void ImGuiScreen::EndFrame() {
    lastWindow_.reset();
    if (begun_) {
        // Read before End, since both calls report on the window being built at this moment.
        lastWindow_ = ToRect(ImGui::GetWindowPos(), ImGui::GetWindowSize());
        ImGui::PopID();
        ImGui::End();
    }
    begun_ = false;
    lastButtons_.swap(buttons_);
}

std::optional<Rect> ImGuiScreen::LastButtonRect(std::string_view label) const {
    auto it = std::find_if(lastButtons_.begin(), lastButtons_.end(), [&](const auto& b) { return b.first == label; });
    if (it == lastButtons_.end()) return std::nullopt;
    return it->second;
}

void ImGuiScreen::Place() {
    if (!begun_) {
        ImGui::SetNextWindowPos(ImVec2(12.0f * scale_, 12.0f * scale_), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowBgAlpha(0.92f);
        ImGui::Begin("Game data", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse);
        ImGui::SetWindowFontScale(scale_ >= 1.25f ? 1.25f : 1.0f);
        ImGui::PushID("hm-gui");
        begun_ = true;
    }
    if (horizontal_ > 0) {
        if (!firstInRow_) ImGui::SameLine();
        firstInRow_ = false;
    }
    ++items_;
}

void ImGuiScreen::Label(std::string_view text) {
    Place();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

bool ImGuiScreen::Button(std::string_view text) {
    Place();
    // The item's number keeps two buttons with the same label from sharing an ImGui id. An id
    // carries over to the next frame only while the same number of items comes before it.
    ImGui::PushID(items_);
    std::string label(text);
    bool pressed = ImGui::Button(label.empty() ? " " : label.c_str());
    buttons_.emplace_back(label, ToRect(ImGui::GetItemRectMin(), ImGui::GetItemRectSize()));
    ImGui::PopID();
    if (pressed && onCommand) onCommand({"gui-press", label});
    return pressed;
}

std::string ImGuiScreen::TextField(std::string_view text) {
    Place();
    std::vector<char> buf(text.begin(), text.end());
    // InputText edits the buffer in place and needs a closing zero, so 256 spare bytes let the
    // text grow by up to 255 bytes in one frame.
    buf.resize(text.size() + 256, '\0');
    ImGui::PushID(items_);
    ImGui::SetNextItemWidth(220.0f * (scale_ >= 1.25f ? 1.25f : 1.0f));
    ImGui::InputText("##field", buf.data(), buf.size());
    ImGui::PopID();
    std::string typed(buf.data());
    if (typed != text && onCommand) onCommand({"gui-type", std::to_string(fields_), typed});
    ++fields_;
    return typed;
}

void ImGuiScreen::BeginHorizontal() {
    ++horizontal_;
    firstInRow_ = true;
}

void ImGuiScreen::EndHorizontal() {
    if (horizontal_ > 0) --horizontal_;
    firstInRow_ = true;
}

}  // namespace hm::desktop
