// Shows, hides or flips one panel from a button ("PanelSwitch.Show", "PanelSwitch.Hide",
// "PanelSwitch.Flip"): the close button of the first-run notice, the exit panel's cancel, the developer
// panel's opener.
#pragma once

#include "platform/object.h"

namespace hm {

class PanelSwitch : public Component {
public:
    GameObject* target = nullptr;

    void Show();
    void Hide();
    void Flip();
};

}  // namespace hm
