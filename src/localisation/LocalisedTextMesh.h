// Localises the 3D text mesh on its own object once, when the object starts: the authored text is the key.
#pragma once

#include "platform/object.h"

namespace hm {

class LocalisedTextMesh : public Component {
public:
    void Start() override;
};

}  // namespace hm
