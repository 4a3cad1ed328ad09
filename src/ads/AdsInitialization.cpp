#include "ads/AdsInitialization.h"

// No behaviour: the component only marks its placement in a scene.
