// Keeps one background-music object alive across every scene change. The first music object created in
// the process survives all loads; any later copy (a scene with its own music object, entered again)
// destroys its own object as soon as it is created, so the music neither restarts nor doubles.
// Put this component on the object before its AudioSource.
#pragma once

#include "platform/object.h"

namespace hm {

class BackGrounddSound_Script : public Component {
public:
    // The one live music object, or nullptr when there is none (yet, or any more).
    static BackGrounddSound_Script* Instance();

    void Awake() override;
    void Start() override {}
    void Update() override {}
    void OnDestroy() override;

private:
    static inline BackGrounddSound_Script* instance = nullptr;
    static inline GameObject::Ref instanceObject;
};

}  // namespace hm
