#include "localisation/LocalisedUIText.h"

#include "localisation/Localisation.h"
#include "platform/ui.h"

namespace hm {

void LocalisedUIText::Start() {
    auto* label = gameObject()->GetComponent<Text>();
    if (!label) return;
    label->text = Localisation::GetString(label->text, gameObject());
}

}  // namespace hm
