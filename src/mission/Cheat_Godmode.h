// The invulnerability cheat: a process-wide switch with an on-screen indicator. In a mission it is
// applied to the player 0.2 s after the start, and only then.
#pragma once

#include "platform/object.h"
#include "platform/timing.h"

namespace hm {

class Cheat_Godmode : public Component {
public:
    static inline bool godmode = false;
    GameObject* godmodeOn = nullptr;  // shown while the cheat is on
    bool isGameplay = false;          // true on the mission scene's instance

    void Start() override;
    void SwitchGodMode();
    Task Co_CheatInvulnerability();
};

}  // namespace hm
