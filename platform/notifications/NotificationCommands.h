#pragma once
// Driver commands of the notification service, added to the command interpreter:
//
//   notify <json>          a remote notification arrives with this payload (a JSON object)
//   notify-tap [id]        the person taps the latest listed notification, or the one named
//   notifications          lists the delivered notifications
//   push-registration on|off   switches remote-notification registration
//
// Linked as its own library (NotificationsDriver) so the service does not depend on the driver.
namespace notifications {

class UNUserNotificationCenter;

// Adds the commands for the given centre (by default the process's), which must outlive them.
void registerDriverCommands(UNUserNotificationCenter* center = nullptr);

}  // namespace notifications
