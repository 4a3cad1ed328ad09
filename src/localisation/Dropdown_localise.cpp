/*
 * Start finds the list and passes it on to LocaliseDropDowns, which uses the pointer untested and
 * so depends on the early return for a missing list.
 */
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
    for (std::size_t i = 0; i < _ourDropdown->options.size(); ++i) LocalisedTexts::LocaliseOption(*_ourDropdown, i);
    // The caption is optional; without one, only the options are localised.
    if (Text* caption = _ourDropdown->captionText) LocalisedTexts::Localise(caption->gameObject(), caption->text, nullptr);
}

}  // namespace hm
