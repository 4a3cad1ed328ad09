// The app's opening screen: after fadingTime seconds it hands over to the main menu.
#pragma once

#include "platform/object.h"
#include "platform/timing.h"

namespace hm {

class SplashScreen : public Component {
public:
    float fadingTime = 2.0f;

    void Start() override;
    Task Co_Splash();
};

}  // namespace hm
