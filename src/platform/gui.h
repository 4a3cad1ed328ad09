// The immediate-mode interface: labels, buttons, one-line text fields and horizontal rows, stacked from
// top to bottom. A component draws it in OnGUI, which the engine calls each time it draws the interface.
#pragma once

#include <string>
#include <string_view>

namespace hm {

class ImmediateGui {
public:
    virtual ~ImmediateGui() = default;
    virtual void Label(std::string_view text) = 0;
    // True when the button was pressed.
    virtual bool Button(std::string_view text) = 0;
    // Shows `text` in a one-line field and returns its content after this frame's typing.
    virtual std::string TextField(std::string_view text) = 0;
    virtual void BeginHorizontal() = 0;
    virtual void EndHorizontal() = 0;
};

}  // namespace hm
