/*
 * Loads images over HTTP from a local server and checks which phase of the view is on screen.
 * companyLogo gives each phase its own accessibility identifier, so a test can tell them apart
 * through the driver. The server's answer is arranged before show(), and waitFor() then runs the
 * main queue until the wanted identifier appears.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "platform/views/AsyncImage.h"
#include "platform/views/Primitives.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/HeldAnswer.h"

using ::testing::HasSubstr;
using namespace views;

namespace {

// A company logo as the job cards show it: a spinner while loading, the image, or a fallback.
Node companyLogo(const std::string& url) {
    return AsyncImage(url, [](const AsyncImagePhase& phase) -> Node {
        switch (phase.kind) {
            case AsyncImagePhase::Kind::empty: return ProgressView().accessibilityIdentifier("logo_loading");
            case AsyncImagePhase::Kind::success: return phase.image.resizable().accessibilityIdentifier("logo");
            case AsyncImagePhase::Kind::failure:
                // The error text goes into the accessibility hint, which lets the failure test
                // read the reason without it being part of the visible text.
                return TextVerbatim("no logo").accessibilityIdentifier("logo_failed").accessibilityHint(phase.error);
        }
        return Node();
    });
}

class AsyncImageTest : public ScreenTest {
protected:
    testsupport::LocalPlatform platform;
    // The length is 8 + 24 = 32 bytes, the count the image's "bytes" value is compared with below.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(24, '\0');

    bool waitFor(const std::string& identifier) {
        return mainQueue.runUntil([&] { return driver.find(identifier).has_value(); }, 30);
    }
};

TEST_F(AsyncImageTest, ShowsLoadingThenTheImageServedOverHTTP) {
    // The answer is held back until release(), so the loading phase can be checked without racing
    // the server.
    testsupport::HeldAnswer held(platform.server(),
                                 {.path = "/images/acme.png", .status = 200, .body = png, .contentType = "image/png"});
    show(companyLogo(platform.url("/images/acme.png")));
    EXPECT_TRUE(driver.exists("logo_loading"));
    EXPECT_THAT(driver.screenText(), HasSubstr("(loading...)"));
    ASSERT_TRUE(held.release());
    ASSERT_TRUE(waitFor("logo"));
    auto image = driver.get("logo").node;
    EXPECT_EQ(image.modifier("imageData")->arg("type"), "image/png");
    EXPECT_EQ(image.modifier("imageData")->number("bytes"), 32);
    EXPECT_FALSE(driver.find("logo_loading"));
}

TEST_F(AsyncImageTest, FailureShowsTheFailurePhase) {
    // The reason is a piece of text expected in the hint. The fault's path has to match the path
    // requested, or the server would not apply it to this image.
    struct Case {
        const char* path;
        platformserver::Fault fault;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"/images/missing.png", {.path = "/images/missing.png", .status = 404, .body = "{}", .contentType = "application/json"}, "404"},
        {"/images/not-an-image", {.path = "/images/not-an-image", .status = 200, .body = "{}", .contentType = "application/json"}, "application/json"},
        {"/images/cut.png", {.path = "/images/cut.png", .cutConnection = true}, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        platform.server().injectFault(c.fault);
        show(companyLogo(platform.url(c.path)));
        ASSERT_TRUE(waitFor("logo_failed"));
        EXPECT_FALSE(driver.find("logo"));
        EXPECT_THAT(driver.get("logo_failed").node.data().hint, HasSubstr(c.reason));
    }
}

}  // namespace
