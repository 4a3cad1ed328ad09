#include "armory/BuyGun6.h"

namespace hm {

void BuyGun6::buyGun() { Purchase(); }

}  // namespace hm
