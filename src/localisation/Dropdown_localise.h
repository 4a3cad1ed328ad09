// Localises every option of the drop-down list on its own object, then its caption (looked up by the
// text the caption shows at that moment), once, when the object starts.
#pragma once

#include "platform/object.h"

namespace hm {

class Dropdown;

class Dropdown_localise : public Component {
public:
    void Start() override;

private:
    void LocaliseDropDowns();
    Dropdown* _ourDropdown = nullptr;
};

}  // namespace hm
