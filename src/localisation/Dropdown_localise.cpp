#include "localisation/Dropdown_localise.h"

#include "localisation/LocalisedTexts.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace hm {

void Dropdown_localise::Start() {
    _ourDropdown = gameObject()->GetComponent<Dropdown>();
    if (!_ourDropdown) {
        Log::Warning("Dropdown_localise: no drop-down list on this object; nothing localised", gameObject());
        return;
    }
    LocaliseDropDowns();
}

void Dropdown_localise::LocaliseDropDowns() {
    for (std::string& option : _ourDropdown->options) LocalisedTexts::Localise(gameObject(), option, nullptr);
    if (Text* caption = _ourDropdown->captionText) LocalisedTexts::Localise(caption->gameObject(), caption->text, nullptr);
}

}  // namespace hm
