// The one rule for opening an address that came from a server: web pages everywhere, e-mail
// addresses only where the caller knows the link is one, anything else refused with a warning that
// names the scheme and nothing else of the address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/WebLinkPolicy.h"
#include "tests/app/ui/ComponentFixture.h"

namespace {

class WebLinkPolicyTest : public uitest::ComponentTest {
protected:
    std::vector<std::string> warnings() const {
        std::vector<std::string> found;
        for (const auto& entry : probe.logs->entries(logging::Level::warning)) found.push_back(entry.message);
        return found;
    }
};

TEST_F(WebLinkPolicyTest, WebPagesOpenEverywhereMailAddressesOnlyWhereAskedForAndNothingElse) {
    struct Case {
        const char* address;
        bool asWebPage;
        bool asWebPageOrMail;
    };
    const std::vector<Case> cases = {
        {"https://careers.veltrane.test/e?code=secret", true, true},
        {"HTTP://careers.veltrane.test/", true, true},
        {"mailto:events@veltrane.test?body=secret", false, true},
        {"MAILTO:events@veltrane.test", false, true},
        {"javascript:alert('secret')", false, false},
        {"file:///etc/secret", false, false},
        {"zoommtg://meet.test/join?pwd=secret", false, false},
    };
    std::size_t refusals = 0;
    for (const auto& c : cases) {
        const auto url = foundation::URL::fromString(c.address);
        ASSERT_TRUE(url) << c.address;
        const auto web = kestrova::openableWebURL(*url, "page", "WebLinkPolicyTest");
        const auto webOrMail = kestrova::openableWebOrMailURL(*url, "page", "WebLinkPolicyTest");
        EXPECT_EQ(web.has_value(), c.asWebPage) << c.address;
        EXPECT_EQ(webOrMail.has_value(), c.asWebPageOrMail) << c.address;
        if (web) {
            EXPECT_EQ(web->absoluteString(), url->absoluteString());
        }
        refusals += (c.asWebPage ? 0u : 1u) + (c.asWebPageOrMail ? 0u : 1u);
    }
    const auto logged = warnings();
    ASSERT_EQ(logged.size(), refusals);
    for (const auto& warning : logged) EXPECT_EQ(warning.find("secret"), std::string::npos) << warning;
    EXPECT_NE(logged.back().find("zoommtg"), std::string::npos) << logged.back();
}

}  // namespace
