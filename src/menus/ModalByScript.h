// A button action that opens the modal dialog with fixed test texts.
#pragma once

#include "platform/object.h"

namespace hm {

class ModalByScript : public Component {
public:
    void DisplayModal();
};

}  // namespace hm
