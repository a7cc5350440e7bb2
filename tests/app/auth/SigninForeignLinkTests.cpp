// A sign-in link that reaches the app while the organisation's page is open: only the link of this
// attempt (its state) goes on to the session; one of another attempt leaves the page alone.
#include <gtest/gtest.h>

#include "clients/Localization/Localization.h"
#include "tests/app/auth/LandingSigninFixture.h"

namespace {

class SigninForeignLinkTest : public authtest::LandingSigninTest {
protected:
    // The link the platform's page would send back, for the state given.
    static foundation::URL signInLink(const std::string& state) {
        return *foundation::URL::fromString("kestrova://connect_signin?code=a1b2c3&state=" + state);
    }
};

TEST_F(SigninForeignLinkTest, ALinkOfAnotherAttemptLeavesThePageOpenAndIsLoggedWithoutItsState) {
    enterAddress(testsupport::kDemoEmail);
    ASSERT_TRUE(waitFor([&] { return driver.exists("password"); })) << driver.screenText();
    driver.type(driver.get("password"), "half-typ");
    const auto typed = driver.get("password").value();  // masked, as the page shows it
    ASSERT_FALSE(typed.empty());

    const std::string foreignState = foundation::UUID::random().uuidString();
    const std::vector<std::pair<const char*, foundation::URL>> foreignLinks = {
        {"another state", signInLink(foreignState)},
        {"no state", *foundation::URL::fromString("kestrova://connect_signin?code=a1b2c3")},
        // The last state is the one the session retrieval reads.
        {"another state last",
         *foundation::URL::fromString("kestrova://connect_signin?code=a1b2c3&state=x&state=" + foreignState)},
    };
    for (const auto& [name, link] : foreignLinks) {
        SCOPED_TRACE(name);
        env().router->handle(link);
        mainQueue.runUntilIdle();
        driver.settle();
        EXPECT_TRUE(driver.exists("password")) << "the page stays open\n" << driver.screenText();
        EXPECT_EQ(driver.get("password").value(), typed) << "what the student typed stays";
    }
    EXPECT_FALSE(driver.findText(env().localization->localize("technical_error_message")).has_value())
        << driver.screenText();
    EXPECT_TRUE(platform.server().requests("/oauth2/v1/token").empty()) << "no code of another attempt is exchanged";
    EXPECT_TRUE(delegate->calls.empty());
    std::size_t ignored = 0;
    for (const auto& entry : probe.logs->entries()) {
        if (entry.message == "sign-in link of another attempt ignored") ++ignored;
        EXPECT_EQ(entry.message.find(foreignState), std::string::npos) << entry.message;
        for (const auto& [key, value] : entry.metadata) {
            EXPECT_EQ(value.description().find(foreignState), std::string::npos) << key;
            EXPECT_EQ(value.description().find("a1b2c3"), std::string::npos) << key << ": the code stays out";
        }
    }
    EXPECT_EQ(ignored, foreignLinks.size());

    // The attempt under way still ends as it should.
    driver.type(driver.get("password"), testsupport::kDemoPassword);
    driver.tap(driver.get("submit"));
    ASSERT_TRUE(waitFor([&] { return !delegate->calls.empty(); })) << driver.screenText();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"finished"}));
}

}  // namespace
