// The runner's immediate-mode interface: it records what the screens drew in a frame (labels, buttons,
// text fields, rows) and plays one pending button press, and the typing queued for each text field, into
// the next frame's drawing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui.h"

namespace hm::app {

class HeadlessGui : public ImmediateGui {
public:
    struct Item {
        enum class Kind { Label, Button, TextField, BeginRow, EndRow } kind = Kind::Label;
        std::string text;
    };

    // Call before and after each frame's drawing pass.
    void BeginFrame();
    void EndFrame();

    // The next drawing pass reports a press of the first button labelled `label`.
    void QueuePress(std::string label);
    // The next drawing pass puts `text` into the text field at `index` (0: the first field drawn). Typing
    // into several fields before a frame reaches each of them; typing twice into one field keeps the last.
    void QueueTyping(int index, std::string text);

    // What the last completed drawing pass drew.
    const std::vector<Item>& lastFrame() const { return last_; }
    bool LastFrameHasButton(std::string_view label) const;
    int LastFrameFieldCount() const;

    void Label(std::string_view text) override;
    bool Button(std::string_view text) override;
    std::string TextField(std::string_view text) override;
    void BeginHorizontal() override;
    void EndHorizontal() override;

private:
    std::vector<Item> current_, last_;
    std::optional<std::string> pendingPress_, activePress_;
    std::map<int, std::string> pendingTyping_, activeTyping_;
    int fieldIndex_ = 0;
};

}  // namespace hm::app
