/*
 * Looks up the TextMesh on its own object and passes its text to LocalisedTexts; an object without
 * one is left alone.
 */
#include "localisation/LocalisedTextMesh.h"

#include "localisation/LocalisedTexts.h"
#include "platform/ui.h"

namespace hm {

void LocalisedTextMesh::Start() {
    auto* mesh = gameObject()->GetComponent<TextMesh>();
    if (!mesh) return;
    LocalisedTexts::Localise(gameObject(), mesh->text, gameObject());
}

}  // namespace hm
