// A trigger zone that switches another collider on the first time anything enters it.
#pragma once

#include "platform/object.h"
#include "platform/physics.h"

namespace hm {

class EdgeClimbTriggerActivate : public Component {
public:
    Collider* triggerToActivate = nullptr;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace hm
