#include "menus/LoadingBar.h"

#include "platform/scene.h"

namespace hm {

void LoadingBar::Update() {
    if (!fill) return;
    float p = SceneManager::LoadProgress();
    fill->fillAmount = p < 0.0f ? 0.0f : p;
}

}  // namespace hm
