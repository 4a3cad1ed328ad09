#include "localisation/LocalisationHooks.h"

namespace hm {
void InstallLocalisationHooks() {}
}  // namespace hm
