// Ad placement without behaviour, kept so that scenes may carry it.
#pragma once

#include "platform/object.h"

namespace hm {

class AdManager_MainMenu : public Component {
public:
};

}  // namespace hm
