// Display set-up: one frame per display refresh.
#pragma once

#include "platform/object.h"

namespace hm {

class Optimizer : public Component {
public:
    void Start() override;
};

}  // namespace hm
