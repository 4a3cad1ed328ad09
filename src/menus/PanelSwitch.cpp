/*
 * Changes the target's own active flag, ignoring its parents', and tolerates a missing target.
 */
#include "menus/PanelSwitch.h"

namespace hm {

void PanelSwitch::Show() {
    if (target) target->SetActive(true);
}
void PanelSwitch::Hide() {
    if (target) target->SetActive(false);
}
void PanelSwitch::Flip() {
    if (target) target->SetActive(!target->activeSelf());
}

}  // namespace hm
