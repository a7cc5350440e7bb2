#pragma once
// The program's few direct requests to the application object, behind closures.
#include <functional>

#include "platform/foundation/URL.h"

namespace kestrova {

struct UIApplicationClient {
    std::function<void(const foundation::URL&)> openURL;
    std::function<bool(const foundation::URL&)> canOpenURL;
    std::function<void()> registerForRemoteNotification;
    std::function<void()> resignFirstResponder;

    // Opens the program's page of the system settings, through this record's own closures, when
    // canOpenURL allows it.
    void openAppSettings() const;

    // Acts on the process's URL opener and application hooks (foundation::URLOpener::shared()).
    static UIApplicationClient live();
};

}  // namespace kestrova
