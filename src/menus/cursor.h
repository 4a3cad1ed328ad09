// Makes the pointer usable on the menus: visible and not locked.
#pragma once

#include "platform/object.h"

namespace hm {

class cursor : public Component {
public:
    void Start() override;
};

}  // namespace hm
