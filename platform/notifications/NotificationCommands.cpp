/*
 * Registers driver commands that act out what a push service and a person would do to the
 * notification centre. A payload typed as JSON goes through the payload parser into a request, the
 * request is handed to the centre, and the text printed afterwards is read back from the centre's
 * delivered list. Wrong input ends as a DriverError, while a missing permission is ordinary
 * output.
 */
#include "platform/notifications/NotificationCommands.h"

#include <ostream>

#include "platform/foundation/UUID.h"
#include "platform/notifications/NotificationPayload.h"
#include "platform/notifications/RemoteNotifications.h"
#include "platform/notifications/UNUserNotificationCenter.h"
#include "platform/views/CommandInterpreter.h"

namespace notifications {

void registerDriverCommands(UNUserNotificationCenter* given) {
    // The lambdas that capture this reference refer to the centre itself, so they stay valid after
    // this function has returned, for as long as the centre exists.
    UNUserNotificationCenter& center = given ? *given : UNUserNotificationCenter::current();
    using views::CommandInterpreter;
    using views::Driver;
    using views::DriverError;

    CommandInterpreter::addCommand("notify", [&center](const std::string& arguments, Driver& driver, std::ostream& out) {
        if (arguments.empty()) throw DriverError("Usage: notify <json>");
        UNNotificationRequest request;
        // The identifier is chosen here because deliver() takes the request by value: one
        // generated there would not come back, and the loop below could not find its notification.
        request.identifier = foundation::UUID::random().uuidString();
        try {
            request.content = contentFromPayload(payloadFromJSON(arguments));
        } catch (const PayloadError& e) {
            throw DriverError(e.what());
        }
        if (!center.deliver(request)) {
            out << "notification not shown: notifications are not allowed\n";
            return;
        }
        driver.settle();  // the delegate decides on the main queue
        std::string shown = "not shown";
        for (auto& d : center.deliveredNotifications()) {
            if (d.notification.request.identifier != request.identifier) continue;
            // No presentation means the app was not active, so no delegate was asked. Otherwise
            // banner (16) gives "shown as a banner" and list alone (8) gives "listed"; a
            // notification that is absent from the list keeps "not shown".
            shown = !d.presentation ? "listed"
                    : d.presentation->contains(UNNotificationPresentationOptions::banner) ||
                            d.presentation->contains(UNNotificationPresentationOptions::alert)
                        ? "shown as a banner"
                        : "listed";
        }
        const auto& content = request.content;
        out << "notification " << request.identifier << " " << shown << ": "
            << (content.title.empty() ? "" : content.title + " - ") << content.body << "\n";
    }, "notify <json> | delivers a push notification with that payload");
    CommandInterpreter::addCommand("notify-tap", [&center](const std::string& arguments, Driver&, std::ostream&) {
        if (!center.tap(arguments)) {
            throw DriverError(arguments.empty() ? "No notification to tap" : "No notification \"" + arguments + "\"");
        }
    }, "notify-tap [identifier] | opens a delivered notification, as a tap on it");
    CommandInterpreter::addCommand("notifications", [&center](const std::string&, Driver&, std::ostream& out) {
        auto delivered = center.deliveredNotifications();
        if (delivered.empty()) out << "no notifications\n";
        for (auto& d : delivered) {
            const auto& c = d.notification.request.content;
            out << d.notification.request.identifier << ": " << (c.title.empty() ? "" : c.title + " - ") << c.body
                << "\n";
        }
    }, "notifications | lists the delivered notifications");
    CommandInterpreter::addCommand("push-registration", [](const std::string& arguments, Driver&, std::ostream&) {
        if (arguments != "on" && arguments != "off") throw DriverError("Usage: push-registration on|off");
        // Either word stores an override that wins over the environment from then on.
        RemoteNotifications::shared().setRegistrationEnabled(arguments == "on");
    }, "push-registration on|off | lets the registration for push notifications succeed or fail");
}

}  // namespace notifications
