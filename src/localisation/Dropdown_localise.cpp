#include "localisation/Dropdown_localise.h"

#include "localisation/Localisation.h"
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
    for (std::string& option : _ourDropdown->options) option = Localisation::GetString(option);
    if (_ourDropdown->captionText)
        _ourDropdown->captionText->text = Localisation::GetString(_ourDropdown->captionText->text);
}

}  // namespace hm
