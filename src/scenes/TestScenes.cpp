#include "scenes/TestScenes.h"

namespace hm {
void RegisterTestScenes() {}
}  // namespace hm
