// Development aid: unlocks every level of the level service's configuration.
#pragma once

#include "platform/object.h"

namespace hm {

class Cheat_UnlockLevels : public Component {
public:
    void UnlockAllLevels();
};

}  // namespace hm
