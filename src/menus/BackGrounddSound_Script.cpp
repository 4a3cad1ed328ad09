#include "menus/BackGrounddSound_Script.h"

#include "platform/scene.h"

namespace hm {

BackGrounddSound_Script* BackGrounddSound_Script::Instance() {
    return instanceObject.get() ? instance : nullptr;
}

void BackGrounddSound_Script::Awake() {
    BackGrounddSound_Script* live = Instance();
    if (live && live != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    instanceObject = GameObject::Ref(gameObject());
    DontDestroyOnLoad(gameObject());
}

void BackGrounddSound_Script::OnDestroy() {
    // The engine shutting down (tests start several engines in one process) must not leave a dangling
    // reference behind.
    if (instance == this) {
        instance = nullptr;
        instanceObject = GameObject::Ref();
    }
}

}  // namespace hm
