#include "mission/CamAndWeapAnims.h"
