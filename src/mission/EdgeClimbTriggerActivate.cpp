/*
 * Enables the linked collider on entry; nothing here disables it again.
 */
#include "mission/EdgeClimbTriggerActivate.h"

namespace hm {

void EdgeClimbTriggerActivate::OnTriggerEnter(Collider&) {
    if (triggerToActivate) triggerToActivate->setEnabled(true);
}

}  // namespace hm
