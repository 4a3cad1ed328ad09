/*
 * Opens the component's address through the device layer once its characters and scheme pass a
 * check; a refused address ends in a log warning instead.
 */
#include "menus/LaunchURL.h"

#include <algorithm>
#include <cctype>

#include "platform/device.h"
#include "platform/log.h"

namespace hm {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

bool LaunchURL::IsAllowedAddress(std::string_view url) {
    // Control characters (line breaks, NUL) have no place in an address and could smuggle a second one.
    const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        // The cast keeps bytes from 0x80 up out of the control range where char is signed.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
    if (!clean) return false;
    return (StartsWithNoCase(url, "http://") && url.size() > 7) || (StartsWithNoCase(url, "https://") && url.size() > 8) ||
           (StartsWithNoCase(url, "mailto:") && url.size() > 7);
}

void LaunchURL::urlLinkOrWeb() {
    if (!IsAllowedAddress(URL)) {
        std::string shown = URL;  // one log line, whatever the address holds
        std::replace_if(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
        Log::Warning("LaunchURL: refused to open \"" + shown + "\": only http, https and mailto addresses are opened",
                     gameObject());
        return;
    }
    Device::OpenURL(URL);
}

}  // namespace hm
