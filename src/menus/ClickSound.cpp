/*
 * Plays a sound on each click of the button beside it, through an audio source that Start adds and
 * PlaySound looks up again.
 */
#include "menus/ClickSound.h"

namespace hm {

Button* ClickSound::button() const { return gameObject()->GetComponent<Button>(); }
AudioSource* ClickSound::source() const { return gameObject()->GetComponent<AudioSource>(); }

void ClickSound::Start() {
    auto* src = gameObject()->AddComponent<AudioSource>();
    src->clip = sound;
    // Only PlaySound should make this source heard.
    src->playOnAwake = false;
    if (Button* b = button()) b->onClick.AddListener(HM_HANDLER(this, ClickSound, PlaySound));
}

void ClickSound::PlaySound() {
    if (AudioSource* src = source()) src->PlayOneShot(sound, 1.0f);
}

}  // namespace hm
