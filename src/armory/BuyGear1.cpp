#include "armory/BuyGear1.h"

namespace hm {

void BuyGear1::buyGear() { Purchase(); }

}  // namespace hm
