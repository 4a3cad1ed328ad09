#include "scenes/MissionOverlay.h"

#include "platform/scene.h"

namespace hm {

void MissionOverlay::Start() {
    GameObject* top = CreateObject("Overlay");
    top->SetRect(0, 0, kCanvasWidth, kCanvasHeight);
    for (GameObject* layer : layers)
        if (layer) layer->SetParent(top);
}

}  // namespace hm
