// Save debug screen for the plain save: shows the test character of Variables, lets the name be typed,
// and offers "Kill Monster", "Load" and "Save".
#pragma once

#include "platform/object.h"

namespace hm {

class PlayerScript : public Component {
public:
    void Start() override;
    void OnGUI(ImmediateGui& gui) override;
    // Grants 5..199 experience; on reaching the threshold levels up once and saves.
    void KillMonster();
};

}  // namespace hm
