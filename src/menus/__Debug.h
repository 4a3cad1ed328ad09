// Development aid: wipes the whole preference store (game keys, settings, first-run marker, inventory
// flags and the level service's progress) when its object is created. No shipped scene carries it.
#pragma once

#include "platform/object.h"

namespace hm {

class __Debug : public Component {
public:
    void Awake() override;
    void Update() override {}
};

}  // namespace hm
