#include "armory/BuyGun3.h"

namespace hm {

void BuyGun3::buyGun() { Purchase(); }

}  // namespace hm
