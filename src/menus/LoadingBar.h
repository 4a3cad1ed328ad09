// The loading screen's progress bar: fills its image with the background load's progress.
#pragma once

#include "platform/object.h"
#include "platform/ui.h"

namespace hm {

class LoadingBar : public Component {
public:
    Image* fill = nullptr;

    void Update() override;
};

}  // namespace hm
