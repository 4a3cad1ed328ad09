/*
 * Stock() returns a reference, so writes through it change Variables::totalGernades itself.
 */
#include "armory/BuyGear2.h"

#include "state/Variables.h"

namespace hm {

void BuyGear2::buyGear() { Purchase(); }

int& BuyGear2::Stock() { return Variables::totalGernades; }

}  // namespace hm
