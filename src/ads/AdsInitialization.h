// Ad placement without behaviour, kept so that scenes may carry it.
#pragma once

#include "platform/object.h"

namespace hm {

class AdsInitialization : public Component {
public:
};

}  // namespace hm
