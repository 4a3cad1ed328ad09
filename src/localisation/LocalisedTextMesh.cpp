#include "localisation/LocalisedTextMesh.h"

#include "localisation/Localisation.h"
#include "platform/ui.h"

namespace hm {

void LocalisedTextMesh::Start() {
    auto* mesh = gameObject()->GetComponent<TextMesh>();
    if (!mesh) return;
    mesh->text = Localisation::GetString(mesh->text, gameObject());
}

}  // namespace hm
