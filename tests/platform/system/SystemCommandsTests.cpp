/*
 * Runs the driver's "pasteboard", "haptics" and "reviews" commands and checks that their printed
 * output reflects what the shared services hold. The services are filled or cleared first, then
 * the commands run, then the shared state is put back.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/system/FeedbackGenerator.h"
#include "platform/system/SKStoreReviewController.h"
#include "platform/system/SystemCommands.h"
#include "platform/system/UIPasteboard.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/CommandInterpreter.h"
#include "tests/support/VirtualMainQueue.h"

namespace {

TEST(SystemCommands, ReadWhatTheServicesRecorded) {
    dispatch::VirtualMainQueue mainQueue;
    sysui::registerDriverCommands();
    auto window = ui::UIWindow::make();
    window->setRootViewController(std::make_shared<ui::UIViewController>());
    window->makeKeyAndVisible();
    views::Driver driver(window);
    std::ostringstream out;
    views::CommandInterpreter interpreter(driver, out);

    sysui::UIPasteboard::general().setString("copied id");
    // Cleared so that the one impact made next is what the command reports.
    sysui::HapticRecorder::shared().clear();
    sysui::UIImpactFeedbackGenerator(sysui::UIImpactFeedbackStyle::rigid).impactOccurred();
    sysui::SKStoreReviewController::reset();

    interpreter.execute("pasteboard");
    interpreter.execute("haptics");
    interpreter.execute("reviews");
    const auto text = out.str();
    EXPECT_NE(text.find("copied id"), std::string::npos) << text;
    EXPECT_NE(text.find("impact feedback rigid"), std::string::npos) << text;
    // The reset above left no requests, so the command has to print a summary even when there is
    // nothing to list.
    EXPECT_NE(text.find("0 review request(s), 0 shown"), std::string::npos) << text;

    // The commands are registered for the whole process, not for this interpreter, so they are
    // removed by name.
    for (auto name : {"pasteboard", "haptics", "reviews"}) views::CommandInterpreter::removeCommand(name);
    sysui::UIPasteboard::general().reset();
    sysui::HapticRecorder::shared().clear();
    ui::UIApplication::shared().reset();
}

}  // namespace
