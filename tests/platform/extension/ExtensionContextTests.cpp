// The share request: its items, its one ending, and how the extension's principal controller is
// started and finds the request.
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"

#include "platform/extension/NSExtensionMain.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "tests/support/VirtualMainQueue.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace extension;

// The items travel as std::any, so the reader has to check the held type. A text and an empty
// value both give null instead of throwing.
TEST(NSExtensionContextTest, OnlyAnExtensionItemReadsAsOne) {
    auto item = std::make_shared<NSExtensionItem>();
    EXPECT_EQ(extensionItem(std::any(item)), item);
    EXPECT_EQ(extensionItem(std::any(std::string("a text"))), nullptr);
    EXPECT_EQ(extensionItem(std::any()), nullptr);
}

// The context is completed first, then cancelled, then completed again. Only the first call may
// reach the end handler. Were the cancel let through, ends would be 2 and heard would have
// changed.
TEST(NSExtensionContextTest, TheFirstEndingIsTheOnlyOne) {
    int ends = 0;
    std::optional<NSExtensionContext::Ending> heard;
    NSExtensionContext context({}, [&](NSExtensionContext::Ending ending, const std::optional<foundation::NSError>&) {
        ++ends;
        heard = ending;
    });
    EXPECT_FALSE(context.isEnded());
    // Starts empty so that a final false proves the completion ran. A plain bool could not tell
    // "not expired" from "never called".
    std::optional<bool> expired;
    context.completeRequestReturningItems({}, [&](bool e) { expired = e; });
    context.cancelRequestWithError(foundation::NSError("test", 1));
    context.completeRequestReturningItems({}, [&](bool) { FAIL() << "a second completion ran"; });
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(heard, NSExtensionContext::Ending::completed);
    EXPECT_EQ(context.ending(), NSExtensionContext::Ending::completed);
    EXPECT_EQ(expired, false);
}

// A principal controller that notes what it finds when its view loads, as the extension's does.
class Principal : public ui::UINavigationController {
public:
    // The context is looked up during the view's loading, which requires the entry to have tied
    // the request to this controller before its view loads. Installing the child here puts it
    // inside the controller before the run loop starts.
    void viewDidLoad() override {
        UINavigationController::viewDidLoad();
        contextAtLoad = extensionContext(*this);
        setViewControllers({child}, false);
    }
    std::shared_ptr<NSExtensionContext> contextAtLoad;
    // Created along with the controller, so it exists before viewDidLoad installs it and the test
    // can reach it afterwards.
    std::shared_ptr<ui::UIViewController> child = std::make_shared<ui::UIViewController>();
};

class NSExtensionMainTest : public ::testing::Test {
protected:
    // The application object is shared, so its window would otherwise still be there for the next
    // test. TearDown runs before the fixture's members are destroyed, so the main queue still
    // exists during the reset.
    void TearDown() override { ui::UIApplication::shared().reset(); }
    dispatch::VirtualMainQueue mainQueue;
};

// The entry makes the controller, shows it in the key window and then calls the given run loop.
// That loop is the test's chance to look around while the request is still open, so most checks
// sit inside it.
TEST_F(NSExtensionMainTest, ThePrincipalControllerShowsWithTheRequestAndEndsIt) {
    auto item = std::make_shared<NSExtensionItem>();
    item->attachments = std::vector<std::shared_ptr<NSItemProvider>>{
        NSItemProvider::contentsOfURL(foundation::URL::fileURLWithPath("/tmp/cv.pdf"))};
    std::shared_ptr<Principal> principal;
    std::optional<NSExtensionContext::Ending> ended;
    bool ranLoop = false;

    NSExtensionMainArguments arguments;
    arguments.makePrincipal = [&] {
        principal = std::make_shared<Principal>();
        return principal;
    };
    arguments.inputItems = {std::any(item)};
    arguments.requestDidEnd = [&](NSExtensionContext::Ending ending, const std::optional<foundation::NSError>&) {
        ended = ending;
    };
    // A failed ASSERT in here leaves only this block, not the test. The ranLoop flag, checked
    // after the entry returns, proves that the block was entered at all.
    arguments.runLoop = [&] {
        ranLoop = true;
        ASSERT_TRUE(principal);
        auto window = ui::UIApplication::shared().keyWindow();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->rootViewController(), principal);
        ASSERT_TRUE(principal->contextAtLoad);
        ASSERT_EQ(principal->contextAtLoad->inputItems().size(), 1u);
        EXPECT_EQ(extensionItem(principal->contextAtLoad->inputItems()[0]), item);
        // A controller inside the principal one serves the same request; one outside serves none.
        EXPECT_EQ(extensionContext(*principal->child), principal->contextAtLoad);
        // This controller was never put inside the principal one, so it has no request to find.
        EXPECT_EQ(extensionContext(ui::UIViewController()), nullptr);
        // The request must still be open here. The next call ends it from inside the loop, with no
        // completion handler, and the end handler then records completed.
        EXPECT_FALSE(ended);
        principal->contextAtLoad->completeRequestReturningItems({}, nullptr);
    };
    // The blocks hold the test's locals by reference, which is sound because the entry runs them
    // before it returns.
    EXPECT_EQ(NSExtensionMain(0, nullptr, std::move(arguments)), 0);
    EXPECT_TRUE(ranLoop);
    EXPECT_EQ(ended, NSExtensionContext::Ending::completed);
}

// The principal class comes from the main bundle's manifest when the entry is not given one.
TEST_F(NSExtensionMainTest, TheManifestNamesThePrincipalClass) {
    namespace fs = std::filesystem;
    const testsupport::TempFolder own;
    const fs::path bundle = own.path();
    // The stream is a temporary that closes at the end of the statement, so the manifest is
    // complete on disk before anything reads it.
    const auto writeManifest = [&](const std::string& principal) {
        std::ofstream(bundle / "Info.json")
            << R"({"CFBundleIdentifier": "com.kestrova.sample", "NSExtension": {"NSExtensionPrincipalClass": ")"
            << principal << R"("}})";
    };
    // Makes the main bundle the temporary folder, so the entry reads the manifest written here.
    foundation::Bundle::setMainBundlePathOverride(bundle);
    int made = 0;
    // The entry finds this factory by name, so the name has to match the one in the manifest. The
    // counter shows that one start makes one controller.
    registerPrincipalClass("SamplePrincipal", [&made] {
        ++made;
        return std::make_shared<Principal>();
    });

    writeManifest("SamplePrincipal");
    // No makePrincipal is set, which is what sends the entry to the manifest.
    NSExtensionMainArguments arguments;
    arguments.runLoop = [] {
        auto window = ui::UIApplication::shared().keyWindow();
        ASSERT_TRUE(window);
        EXPECT_TRUE(std::dynamic_pointer_cast<Principal>(window->rootViewController()));
    };
    EXPECT_EQ(NSExtensionMain(0, nullptr, std::move(arguments)), 0);
    EXPECT_EQ(made, 1);
    // Drops the first run's window so that the second run starts without one.
    ui::UIApplication::shared().reset();

    // The name has no factory, so the entry has to return 1 without reaching the run loop. This
    // also needs the rewritten manifest to be read again, not remembered from the first run.
    writeManifest("NobodyRegisteredThis");
    NSExtensionMainArguments unknown;
    unknown.runLoop = [] { ADD_FAILURE() << "ran without a principal class"; };
    EXPECT_EQ(NSExtensionMain(0, nullptr, std::move(unknown)), 1);

    // The override outlives the test unless it is cleared, and it would then point at a deleted
    // folder.
    foundation::Bundle::setMainBundlePathOverride(std::nullopt);
    fs::remove_all(bundle);
}

}  // namespace
