// Inner workings of the level service shared by its widgets: the canonical level name of a profile
// operation and the preference keys under which a level's flags live.
#pragma once

#include <string>
#include <string_view>

namespace hm::levels {

// The configured name a profile operation refers to: the name itself when it is a level of the
// configuration, "Mission N" for the unspaced form "MissionN" (N 1..100, no leading zero), and the name
// unchanged otherwise.
std::string CanonicalName(std::string_view level);

// The preference key of a level's flag: "lvl:" + canonical name + ":" + property
// ("completed", "locked", "star_1" ...).
std::string ProfileKey(std::string_view level, std::string_view property);

// The mission number of "Mission N" or "MissionN" (1..100, no leading zero), or 0.
int MissionNumberOf(std::string_view name);

}  // namespace hm::levels
