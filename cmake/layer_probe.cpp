// Compiled by the layer tests with the game's include root: the game may reach the platform's headers
// (HM_PROBE_ALLOWED) and must not reach the engine, the kit or the front-end.
#if defined(HM_PROBE_ALLOWED)
#include "platform/object.h"
#include "state/Variables.h"
#elif defined(HM_PROBE_ENGINE)
#include "engine/engine.h"
#elif defined(HM_PROBE_KIT)
#include "kit/KitUtil.h"
#elif defined(HM_PROBE_APP)
#include "app/Runner.h"
#endif
int main() { return 0; }
