// Display set-up: asks for 1280x720 full screen at 30 Hz (desktop platforms may ignore it).
#pragma once

#include "platform/object.h"

namespace hm {

class OptimizedScreenResolution : public Component {
public:
    void Start() override;
};

}  // namespace hm
