/*
 * Stock() returns a reference, so writes through it change Variables::totalHealthPacks itself.
 */
#include "armory/BuyGear3.h"

#include "state/Variables.h"

namespace hm {

void BuyGear3::buyGear() { Purchase(); }

int& BuyGear3::Stock() { return Variables::totalHealthPacks; }

}  // namespace hm
