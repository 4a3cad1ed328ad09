// Localises a list of labels once, when its object is created (for an object present when its scene
// loads: before any component of the scene starts). Each label's authored text is its key.
#pragma once

#include <vector>

#include "platform/object.h"

namespace hm {

class Text;

class LocalisedUIInChildren : public Component {
public:
    // The labels to localise, in order (set in the scene).
    std::vector<Text*> texts;

    void Awake() override;
};

}  // namespace hm
