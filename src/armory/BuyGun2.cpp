/*
 * Overwrites whatever the store held for the flag with 1.
 */
#include "armory/BuyGun2.h"

#include "platform/prefs.h"

namespace hm {

void BuyGun2::BeforeFlagRead() { PlayerPrefs::SetInt(flagKey(), 1); }

}  // namespace hm
