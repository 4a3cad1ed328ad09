/*
 * Sets the vertical sync count once, when the component starts.
 */
#include "menus/Optimizer.h"

#include "platform/device.h"

namespace hm {

void Optimizer::Start() { Device::setVSyncCount(1); }

}  // namespace hm
