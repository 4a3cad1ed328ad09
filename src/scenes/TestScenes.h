// The save test scenes "Level1" (PlayerScript) and "Level2" (MultiIndexSaving).
#pragma once

namespace hm {
void RegisterTestScenes();
}
