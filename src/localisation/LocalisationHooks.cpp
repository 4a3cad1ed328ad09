#include "localisation/LocalisationHooks.h"

#include "localisation/LocalisedTexts.h"
#include "platform/levels.h"
#include "platform/ui.h"

namespace hm {

void InstallLocalisationHooks() {
    // The level service's text widget: a widget tagged "loc_Mission" shows the localised word "Mission".
    LevelTextHooks::onStart = [](LevelText& widget) {
        GameObject* object = widget.gameObject();
        if (!object || object->tag() != "loc_Mission") return;
        if (auto* label = object->GetComponent<Text>()) {
            label->text = "Mission";
            LocalisedTexts::Localise(object, label->text, nullptr);
        }
    };
}

}  // namespace hm
