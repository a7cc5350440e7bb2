// The extension's skeleton: which shared item the screen is offered, how the container starts,
// and the one environment of the process.
#include "platform/extension/UTType.h"
#include "platform/views/HostingController.h"
#include "share-extension/ExtensionContext.h"
#include "tests/share-extension/CvdropTestSupport.h"

namespace cvdroptest {
namespace {

using extension::NSExtensionItem;
using extension::NSItemProvider;

// An empty argument still assigns a list, so `itemWith({})` differs from an item whose attachments
// were never assigned.
std::shared_ptr<NSExtensionItem> itemWith(std::vector<std::shared_ptr<NSItemProvider>> attachments) {
    auto item = std::make_shared<NSExtensionItem>();
    item->attachments = std::move(attachments);
    return item;
}

// In each case where the first item gives nothing but exists, a usable second item follows it. A
// lookup that went on to later items would return `other` and fail the comparison.
TEST(ExtensionContextTest, OnlyTheFirstAttachmentOfTheFirstItemIsOffered) {
    const auto first = NSItemProvider::contentsOfURL(foundation::URL::fileURLWithPath("/tmp/first.pdf"));
    const auto second = NSItemProvider::contentsOfURL(foundation::URL::fileURLWithPath("/tmp/second.pdf"));
    const auto other = NSItemProvider::contentsOfURL(foundation::URL::fileURLWithPath("/tmp/other.pdf"));
    struct Case {
        const char* what;
        std::vector<std::any> inputItems;
        std::shared_ptr<NSItemProvider> expected;
    };
    // Left without any assignment to `attachments`, the counterpart of the empty list further down
    // the table.
    auto noAttachments = std::make_shared<NSExtensionItem>();
    const Case cases[] = {
        {"two items", {std::any(itemWith({first, second})), std::any(itemWith({other}))}, first},
        {"no item", {}, nullptr},
        {"a first item without attachments", {std::any(noAttachments), std::any(itemWith({other}))}, nullptr},
        {"a first item with an empty list", {std::any(itemWith({})), std::any(itemWith({other}))}, nullptr},
        {"a first item of another class", {std::any(42), std::any(itemWith({other}))}, nullptr},
    };
    // Each case needs a request of its own, because the loop body ends it.
    for (const auto& c : cases) {
        auto request = std::make_shared<extension::NSExtensionContext>(c.inputItems);
        const auto context = kestrova::cvdrop::ExtensionContext::make(request);
        // Compares pointers: the very provider that was shared must come back, not an equal one.
        EXPECT_EQ(context.retreiveItem(), c.expected) << c.what;
        // Must come before `completeRequest`: it shows that looking for the item leaves the
        // request open, even when there is none to offer.
        EXPECT_FALSE(request->isEnded());
        context.completeRequest();
        EXPECT_EQ(request->ending(), extension::NSExtensionContext::Ending::completed) << c.what;
        EXPECT_TRUE(request->returnedItems().empty());
    }
}

using CvdropContainerTest = CvdropTest;

TEST_F(CvdropContainerTest, TheContainerHoldsTheHostedScreenAndStylesTheBars) {
    start({});
    ASSERT_EQ(container->viewControllers().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<views::UIHostingController>(container->viewControllers().front()));
    EXPECT_EQ(container->className(), "CvdropContainer");
    // The styles are read from the shared appearance proxy, not from a bar of this container.
    const auto& proxy = ui::UINavigationBar::appearance();
    EXPECT_TRUE(proxy.standardAppearance && proxy.scrollEdgeAppearance && proxy.compactAppearance);
    EXPECT_EQ(proxy.backgroundColor, lumaform::uiColor(13));
    EXPECT_EQ(proxy.tintColor, lumaform::uiColor(0));
}

TEST(CvdropContainerDeathTest, WithoutARequestTheContainerStopsTheProcess) {
    // The threadsafe style runs the test binary again for the child instead of only forking, which
    // matters once the process has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Construction and `view()` both run in the child process, so the stop does not end the test
    // run. The text is matched against the child's error output.
    EXPECT_DEATH(std::make_shared<kestrova::cvdrop::CvdropContainer>()->view(),
                 "Unable to start share extension without extensionContext");
}

// The one live environment of the process: built once, against staging, and the network
// configuration is staging's before anything is sent.
TEST(CvdropEnvironmentTest, TheLiveEnvironmentIsBuiltOnceForStaging) {
    // Does not use the `CvdropTest` fixture, whose constructor already sets the staging
    // configuration: the change from production checked below would then prove nothing.
    dispatch::VirtualMainQueue mainQueue;
    testsupport::LocalPlatform platform;
    kestrova::testing::resetProcessWideValues();
    ASSERT_EQ(kestrova::NetworkKit::environment(), kestrova::NetworkEnvironment::production);
    auto& first = kestrova::cvdrop::extensionEnvironment();
    EXPECT_EQ(kestrova::NetworkKit::environment(), kestrova::NetworkEnvironment::staging);
    // Same address, so the second call returned the first object rather than building another.
    EXPECT_EQ(&kestrova::cvdrop::extensionEnvironment(), &first);
    EXPECT_TRUE(first.analytics);
    // The keychain client reads the shared item: nobody signed in here.
    EXPECT_TRUE(first.tokenAccessor.getToken().awaitValue(10).isFailure());
    // Puts the process-wide values back, so that staging does not carry over into the next test.
    kestrova::testing::resetProcessWideValues();
}

// Each environment reads its own server environment's token item: a token of staging is no
// token for production.
TEST_F(CvdropContainerTest, TheTwoEnvironmentsReadTheirOwnTokenItem) {
    signIn();
    const auto staging = kestrova::cvdrop::CvdropEnvironment::staging();
    const auto production = kestrova::cvdrop::CvdropEnvironment::production();
    // This success proves that the token was saved, so the failure on the next line cannot come
    // from an empty keychain.
    EXPECT_TRUE(staging.tokenAccessor.getToken().awaitValue(10).hasValue());
    EXPECT_TRUE(production.tokenAccessor.getToken().awaitValue(10).isFailure());
}

}  // namespace
}  // namespace cvdroptest
