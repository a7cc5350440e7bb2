// The share sheet's copy puts what the sheet shares on the general pasteboard, as the system's
// Copy does; the other activities leave the pasteboard alone.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system/SystemCommands.h"
#include "platform/system/UIPasteboard.h"
#include "platform/ui/SystemActivities.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/CommandInterpreter.h"
#include "tests/support/VirtualMainQueue.h"

namespace {

// An item that hands the link asked for an activity, as the app's share buttons do.
class LinkSource : public ui::UIActivityItemSource {
public:
    // Filled only when the real item is requested. The placeholder call leaves no entry, so the
    // list shows which activities went on to fetch the link.
    std::vector<std::optional<std::string>> askedFor;
    std::any activityViewControllerPlaceholderItem(ui::UIActivityViewController&) override { return link(); }
    std::any activityViewControllerItemForActivityType(ui::UIActivityViewController&,
                                                       const std::optional<std::string>& type) override {
        askedFor.push_back(type);
        return link();
    }
    static foundation::URL link() {
        return *foundation::URL::fromString("https://www.kestrova.test/fr/job-offers/analyst?utm_source=app");
    }
};

class ShareSheetCopyTest : public ::testing::Test {
protected:
    // Declared first so that the virtual queue is in place before the window, driver and
    // interpreter are built, and is destroyed after them.
    dispatch::VirtualMainQueue mainQueue;
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UIViewController> root = std::make_shared<ui::UIViewController>();
    views::Driver driver{window};
    std::ostringstream out;
    views::CommandInterpreter interpreter{driver, out};
    std::shared_ptr<LinkSource> source = std::make_shared<LinkSource>();
    std::vector<std::optional<std::string>> completed;

    ShareSheetCopyTest() {
        // Installs the activities and the driver commands in shared places, so the destructor has
        // to take both out again. The pasteboard is emptied so that its history covers this test
        // alone.
        sysui::installShareSheetActivities();
        sysui::registerDriverCommands();
        sysui::UIPasteboard::general().reset();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    ~ShareSheetCopyTest() override {
        for (auto name : {"pasteboard", "haptics", "reviews"}) views::CommandInterpreter::removeCommand(name);
        // Passing nullptr takes the copy activity out again, leaving the shared table without it
        // for later tests.
        ui::setSystemActivity(ui::UIActivityType::copyToPasteboard, nullptr);
        sysui::UIPasteboard::general().reset();
    }

    void presentSheet(std::vector<std::string> excluded = {}) {
        // The source is cast to its interface before it goes into std::any. any_cast matches the
        // exact stored type, so a shared_ptr<LinkSource> would not be recognised as an item
        // source.
        auto sheet = std::make_shared<ui::UIActivityViewController>(std::vector<std::any>{
            std::string("Data analyst"), std::static_pointer_cast<ui::UIActivityItemSource>(source)});
        sheet->excludedActivityTypes = std::move(excluded);
        // Records the activity chosen, or nullopt when the sheet is closed without one. It
        // captures the fixture, so it must not run after the test ends.
        sheet->completionWithItemsHandler = [this](std::optional<std::string> type, bool) {
            completed.push_back(type);
        };
        root->present(sheet, false);
        // Lets the presentation finish before a command looks for the sheet.
        driver.settle();
    }
};

TEST_F(ShareSheetCopyTest, CopyPutsTheSharedItemsOnThePasteboard) {
    presentSheet();
    interpreter.execute("share copy");
    auto& board = sysui::UIPasteboard::general();
    // The plain string goes in as it is, while the source is replaced by the link it hands out, in
    // the order the items were given to the sheet.
    EXPECT_EQ(board.strings(), (std::vector<std::string>{"Data analyst", LinkSource::link().absoluteString()}));
    ASSERT_TRUE(board.url());
    EXPECT_EQ(board.url()->absoluteString(), LinkSource::link().absoluteString());
    // The source is asked exactly once, and for the copy activity.
    EXPECT_EQ(source->askedFor, (std::vector<std::optional<std::string>>{ui::UIActivityType::copyToPasteboard}));
    EXPECT_EQ(completed, (std::vector<std::optional<std::string>>{ui::UIActivityType::copyToPasteboard}));
    EXPECT_FALSE(root->presentedViewController()) << "the sheet went away";
    interpreter.execute("pasteboard");
    EXPECT_NE(out.str().find("): Data analyst\n"), std::string::npos) << out.str();
}

TEST_F(ShareSheetCopyTest, OtherActivitiesAndClosingCopyNothingAndAnExcludedCopyIsRefused) {
    presentSheet();
    interpreter.execute("share mail");
    presentSheet();
    interpreter.execute("done");
    // Mail completes with its own type; "done" closes the sheet and completes with no type.
    EXPECT_EQ(completed, (std::vector<std::optional<std::string>>{ui::UIActivityType::mail, std::nullopt}));

    presentSheet({ui::UIActivityType::copyToPasteboard});
    // The refusal is an error to the driver, not a completion: the sheet stays up and the handler
    // is not what reports it.
    EXPECT_THROW(interpreter.execute("share copy"), views::DriverError);
    EXPECT_TRUE(root->presentedViewController()) << "the sheet stays for another choice";
    // The fixture emptied the history at the start, so this covers the mail choice, the closing
    // and the refused copy together.
    EXPECT_TRUE(sysui::UIPasteboard::general().history().empty());
}

}  // namespace
