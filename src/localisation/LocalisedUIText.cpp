/*
 * Looks up the Text widget on its own object and passes its text to LocalisedTexts; without a
 * widget nothing happens.
 */
#include "localisation/LocalisedUIText.h"

#include "localisation/LocalisedTexts.h"
#include "platform/ui.h"

namespace hm {

void LocalisedUIText::Start() {
    auto* label = gameObject()->GetComponent<Text>();
    if (!label) return;
    LocalisedTexts::Localise(gameObject(), label->text, gameObject());
}

}  // namespace hm
