/*
 * Makes one display request when the component starts, and keeps no state.
 */
#include "menus/OptimizedScreenResolution.h"

#include "platform/device.h"

namespace hm {

void OptimizedScreenResolution::Start() { Device::setResolution(1280, 720, true, 30); }

}  // namespace hm
