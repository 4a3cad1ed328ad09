// The on-screen fire button of the mission HUD. On the phone fire is a held button; here each tap fires
// the player's current weapon once, through the kit's own fire routine (cooldown and ammunition apply).
#pragma once

#include "platform/object.h"

namespace hm {

class MissionFireButton : public Component {
public:
    void Fire();
};

}  // namespace hm
