// Installs the game's lines in the first-person kit's routines (kill rewards and counts, head hits,
// grenades thrown, the player's death, the camera look settings).
#pragma once

namespace hm {
void InstallGameKitHooks();
}
