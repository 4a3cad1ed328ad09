// The two tabs of the settings panel: the game's own settings and "Controls and display". Showing one
// hides the other's widgets; the game's widgets stay where the game's scripts and dumps find them.
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/ui.h"

namespace hm {

class SettingsTabs : public Component {
public:
    std::vector<GameObject*> gameWidgets;  // the game tab's widgets and captions
    GameObject* controls = nullptr;        // the "Controls and display" tab
    Button* gameTab = nullptr;
    Button* controlsTab = nullptr;

    void ShowGame();
    void ShowControls();

private:
    void Show(bool controlsShown);
};

}  // namespace hm
