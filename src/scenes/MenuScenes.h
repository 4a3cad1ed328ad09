// The menu scenes: "Splash", "MainMenu", "LevelMenu" and the save test scenes "Level1" and "Level2".
#pragma once

namespace hm {
void RegisterMenuScenes();
}
