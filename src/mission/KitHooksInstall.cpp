#include "mission/KitHooksInstall.h"

namespace hm {
void InstallGameKitHooks() {}
}  // namespace hm
