#include "armory/GunEquip2.h"

// The marker's behaviour lives in EquipMarker; this class names its flag key.
