// The web-address button: only web and mail addresses go to the platform.
#include <gtest/gtest.h>

#include <string>

#include "armory/EngineScene.h"
#include "menus/LaunchURL.h"

namespace hm {
namespace {

using componenttest::EngineScene;

TEST(LaunchUrlAddresses, OnlyWebAndMailSchemesAreOpened) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://hundred-missions.example.org/", true},
        {"http://example.org/page?x=1", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:support@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"market://details?id=x", false},
        {"/usr/bin/env", false},
        {"", false},
        {"https://", false},
        {" https://example.org", false},
        {"https://example.org/\nfile:///etc/passwd", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LaunchURL::IsAllowedAddress(c.url), c.allowed) << c.url;
}

class LaunchUrlTest : public EngineScene {};

TEST_F(LaunchUrlTest, RefusedAddressIsLoggedAndNotOpened) {
    LaunchURL* link = nullptr;
    Load([&] { link = CreateObject("WebsiteButton")->AddComponent<LaunchURL>(); });
    Frames(1);
    for (const char* bad : {"file:///home/player/.ssh/id_rsa", "javascript:alert(1)"}) {
        // The same component is used for every address, since URL is read when the button is
        // pressed.
        link->URL = bad;
        link->urlLinkOrWeb();
        EXPECT_TRUE(LoggedContaining(LogLevel::Warning, std::string("refused to open \"") + bad)) << bad;
        // The "OpenURL: " record stands for the platform call, so its absence shows that the
        // refusal came before it.
        EXPECT_FALSE(LoggedContaining(LogLevel::Info, std::string("OpenURL: ") + bad)) << "reached the platform";
    }
    link->URL = "https://hundred-missions.example.org/";
    link->urlLinkOrWeb();
    // The search text includes the scheme because the two refusals above have logged warnings of
    // their own, for file: and javascript: addresses.
    EXPECT_FALSE(LoggedContaining(LogLevel::Warning, "refused to open \"https://"));
    EXPECT_TRUE(Logged(LogLevel::Info, "OpenURL: https://hundred-missions.example.org/"));
}

}  // namespace
}  // namespace hm
