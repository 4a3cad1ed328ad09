#include "armory/BuyGun4.h"

namespace hm {

void BuyGun4::buyGun() { Purchase(); }

}  // namespace hm
