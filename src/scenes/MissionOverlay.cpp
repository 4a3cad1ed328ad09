/*
 * Moves the menu layers under a new top-level object, and answers whether one of them or the modal
 * dialog is showing.
 */
#include "scenes/MissionOverlay.h"

#include <algorithm>

#include "platform/layout.h"
#include "platform/modal.h"
#include "platform/scene.h"

namespace hm {

void MissionOverlay::Start() {
    running_ = this;
    GameObject* top = CreateObject("Overlay");
    top->SetAnchors(layout::Stretch());
    for (GameObject* layer : layers)
        if (layer) layer->SetParent(top);
}

void MissionOverlay::OnDestroy() {
    // A newer overlay may already have taken the pointer, so only its holder clears it.
    if (running_ == this) running_ = nullptr;
}

bool MissionOverlay::MenuShown() const {
    return ModalDialog::Instance().isShown() ||
           std::any_of(layers.begin(), layers.end(), [](const GameObject* l) { return l && l->activeInHierarchy(); });
}

}  // namespace hm
