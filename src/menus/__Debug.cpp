/*
 * Clears PlayerPrefs in Awake, so values read afterwards fall back to defaults.
 */
#include "menus/__Debug.h"

#include "platform/prefs.h"

namespace hm {

void __Debug::Awake() { PlayerPrefs::DeleteAll(); }

}  // namespace hm
