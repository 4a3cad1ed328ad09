#include "armory/BuyGun5.h"

namespace hm {

void BuyGun5::buyGun() { Purchase(); }

}  // namespace hm
