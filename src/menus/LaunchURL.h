// A button action that opens a web address in the device's browser. Only http, https and mailto
// addresses are passed on; anything else is refused with a warning.
#pragma once

#include <string>
#include <string_view>

#include "platform/object.h"

namespace hm {

class LaunchURL : public Component {
public:
    std::string URL;

    void urlLinkOrWeb();

    // Whether the address uses one of the schemes the game opens (http://, https://, mailto:).
    static bool IsAllowedAddress(std::string_view url);
};

}  // namespace hm
