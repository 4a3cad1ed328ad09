// Ad placement without behaviour: scenes may carry it and buttons may call it.
#pragma once

#include "platform/object.h"

namespace hm {

class GameAd_script : public Component {
public:
    void Start() override;
    void closeButtonPress();
    void GameButtonPress();
    void GameButtonPress1();
};

}  // namespace hm
