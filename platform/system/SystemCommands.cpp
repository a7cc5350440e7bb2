/*
 * Adds three driver commands that print what the pasteboard, the haptic recorder and the review
 * controller have stored. The handlers ignore their argument text and the driver, and write only
 * to the given stream. Each reads its service's shared state when the command runs, not at
 * registration.
 */
#include "platform/system/SystemCommands.h"

#include <ostream>

#include "platform/system/FeedbackGenerator.h"
#include "platform/system/SKStoreReviewController.h"
#include "platform/system/UIPasteboard.h"
#include "platform/views/CommandInterpreter.h"

namespace sysui {

void registerDriverCommands() {
    using views::CommandInterpreter;
    using views::Driver;
    CommandInterpreter::addCommand("pasteboard", [](const std::string&, Driver&, std::ostream& out) {
        auto& board = UIPasteboard::general();
        auto text = board.string();
        // "(empty)" stands for no items at all; a copied empty string prints nothing after the
        // colon.
        out << "pasteboard (change " << board.changeCount() << "): " << (text ? *text : "(empty)") << "\n";
    }, "pasteboard | prints what was copied");
    CommandInterpreter::addCommand("haptics", [](const std::string&, Driver&, std::ostream& out) {
        auto events = HapticRecorder::shared().events();
        if (events.empty()) out << "no haptics\n";
        for (auto& e : events) {
            out << e.time << "s " << e.generator << " " << e.kind << (e.style.empty() ? "" : " " + e.style) << "\n";
        }
    }, "haptics | lists the haptic feedback played");
    CommandInterpreter::addCommand("reviews", [](const std::string&, Driver&, std::ostream& out) {
        auto requests = SKStoreReviewController::requests();
        std::size_t shown = 0;
        // Three requests of which one put up a notice print "3 review request(s), 1 shown".
        for (auto& r : requests) shown += r.shown ? 1 : 0;
        out << requests.size() << " review request(s), " << shown << " shown\n";
    }, "reviews | counts the store review requests");
}

}  // namespace sysui
