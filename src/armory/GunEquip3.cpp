#include "armory/GunEquip3.h"

// The marker's behaviour lives in EquipMarker; this class names its flag key.
