/*
 * Forwards a button call to the shared dialog with constant arguments.
 */
#include "menus/ModalByScript.h"

#include "platform/modal.h"

namespace hm {

void ModalByScript::DisplayModal() { ModalDialog::Instance().Show("Test", "Message", true); }

}  // namespace hm
