/*
 * Shows and unlocks the pointer once, when the component starts.
 */
#include "menus/cursor.h"

#include "platform/device.h"

namespace hm {

void cursor::Start() {
    Device::setCursorVisible(true);
    Device::setCursorLockMode(CursorLockMode::None);
}

}  // namespace hm
