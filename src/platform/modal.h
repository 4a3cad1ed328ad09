// The modal dialog of the UI widget pack: one shared instance, shown over everything.
#pragma once

#include <string>

namespace hm {

class ModalDialog {
public:
    // The shared instance (created on first use; it builds its own objects in the running scene).
    static ModalDialog& Instance();
    // Shows the dialog with a title, a message and, when `showConfirm`, its confirm button.
    void Show(const std::string& title, const std::string& message, bool showConfirm);
    void Close();
    // The confirm button's action: the dialog only informs, so confirming closes it.
    void Confirm() { Close(); }
    bool isShown() const;
    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }

private:
    std::string title_, message_;
};

}  // namespace hm
