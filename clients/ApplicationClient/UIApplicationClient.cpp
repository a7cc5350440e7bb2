/*
 * Binds the record's closures to the shared URL opener and builds the settings shortcut on top of
 * them, so replaced closures also change what openAppSettings() does.
 */
#include "clients/ApplicationClient/UIApplicationClient.h"

#include "platform/foundation/URLOpener.h"

namespace kestrova {
using foundation::URLOpener;

// Does nothing, and reports nothing, when the settings address does not parse or canOpenURL
// declines it. Both URL closures must be set, since calling an empty std::function throws.
void UIApplicationClient::openAppSettings() const {
    auto url = foundation::URL::fromString(URLOpener::openSettingsURLString);
    if (!url) return;
    if (canOpenURL(*url)) openURL(*url);
}

UIApplicationClient UIApplicationClient::live() {
    return UIApplicationClient{
        .openURL = [](const foundation::URL& url) { URLOpener::shared().open(url); },
        .canOpenURL = [](const foundation::URL& url) { return URLOpener::shared().canOpen(url); },
        .registerForRemoteNotification = [] { URLOpener::shared().registerForRemoteNotifications(); },
        .resignFirstResponder = [] { URLOpener::shared().resignFirstResponder(); },
    };
}

}  // namespace kestrova
