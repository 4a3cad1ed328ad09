#include "scenes/MenuScenes.h"

namespace hm {
void RegisterMenuScenes() {}
}  // namespace hm
