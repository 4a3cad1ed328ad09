// Installs the localisation hook of the level service's text widget ("loc_Mission").
#pragma once

namespace hm {
void InstallLocalisationHooks();
}
