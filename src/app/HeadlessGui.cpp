/*
 * Queued input waits as pending, becomes active in BeginFrame, and is consumed by the widget calls
 * of that one pass. What the pass draws gathers in current_ and replaces last_ in EndFrame, so the
 * LastFrame queries never see a half-drawn frame.
 */
#include "app/HeadlessGui.h"

#include <algorithm>

namespace hm::app {

void HeadlessGui::BeginFrame() {
    current_.clear();
    fieldIndex_ = 0;
    activePress_ = std::move(pendingPress_);
    // A moved-from optional still holds a value, so without the reset a press would be pending
    // again next frame.
    pendingPress_.reset();
    activeTyping_ = std::move(pendingTyping_);
    pendingTyping_.clear();
}

void HeadlessGui::EndFrame() {
    last_ = std::move(current_);
    current_.clear();
    // A press or typing that met no widget is dropped here, not carried over.
    activePress_.reset();
    activeTyping_.clear();
}

void HeadlessGui::QueuePress(std::string label) { pendingPress_ = std::move(label); }

void HeadlessGui::QueueTyping(int index, std::string text) { pendingTyping_[index] = std::move(text); }

bool HeadlessGui::LastFrameHasButton(std::string_view label) const {
    return std::any_of(last_.begin(), last_.end(),
                       [&](const Item& i) { return i.kind == Item::Kind::Button && i.text == label; });
}

int HeadlessGui::LastFrameFieldCount() const {
    return static_cast<int>(std::count_if(last_.begin(), last_.end(),
                                           [](const Item& i) { return i.kind == Item::Kind::TextField; }));
}

void HeadlessGui::Label(std::string_view text) { current_.push_back({Item::Kind::Label, std::string(text)}); }

bool HeadlessGui::Button(std::string_view text) {
    current_.push_back({Item::Kind::Button, std::string(text)});
    if (activePress_ && *activePress_ == text) {
        activePress_.reset();  // one press reaches one button
        return true;
    }
    return false;
}

std::string HeadlessGui::TextField(std::string_view text) {
    std::string content(text);
    if (auto it = activeTyping_.find(fieldIndex_); it != activeTyping_.end()) {
        content = std::move(it->second);
        activeTyping_.erase(it);
    }
    // Fields are numbered by drawing order, so the count advances whether or not text was queued.
    ++fieldIndex_;
    // Records the text after typing, so lastFrame() shows the new content.
    current_.push_back({Item::Kind::TextField, content});
    return content;
}

void HeadlessGui::BeginHorizontal() { current_.push_back({Item::Kind::BeginRow, {}}); }
void HeadlessGui::EndHorizontal() { current_.push_back({Item::Kind::EndRow, {}}); }

}  // namespace hm::app
