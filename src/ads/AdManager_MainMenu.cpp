#include "ads/AdManager_MainMenu.h"

// No behaviour: the component only marks its placement in a scene.
