#include "localisation/LocalisedUIInChildren.h"

#include "localisation/LocalisedTexts.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace hm {

void LocalisedUIInChildren::Awake() {
    if (texts.empty()) Log::Info("Не выставлен текст!", gameObject());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Text* label = texts[i];
        if (!label) {
            // An empty slot in the list is skipped; the others are still localised.
            Log::Warning("LocalisedUIInChildren: entry " + std::to_string(i) + " of texts is no label; skipped",
                         gameObject());
            continue;
        }
        LocalisedTexts::Localise(label->gameObject(), label->text, label->gameObject());
    }
}

}  // namespace hm
