// Gives a button its click sound: at start it adds an audio source to its own object and binds
// "ClickSound.PlaySound" to the button's click event. Each click is a one-shot, so quick clicks overlap.
#pragma once

#include "platform/object.h"
#include "platform/ui.h"

namespace hm {

class ClickSound : public Component {
public:
    AudioClip sound{"click"};

    // Looked up on the object at each use.
    Button* button() const;
    AudioSource* source() const;

    void Start() override;
    void PlaySound();
};

}  // namespace hm
