#pragma once
// Registration for remote notifications. There is no push service on this machine: a
// registration answers with this installation's device token, 32 random bytes made on first use
// and kept in "notifications/device-token" under KESTROVA_HOME (owner-only), so it stays the same
// until the home is wiped. With registration switched off (setRegistrationEnabled(false), or
// KESTROVA_PUSH_REGISTRATION=off in the environment) every registration fails instead, as on a
// device that cannot reach the push service.
#include <functional>
#include <mutex>
#include <optional>

#include "platform/foundation/Data.h"
#include "platform/foundation/NSError.h"

namespace notifications {

class RemoteNotifications {
public:
    using TokenHandler = std::function<void(const foundation::Data& deviceToken)>;
    using FailureHandler = std::function<void(const foundation::NSError& error)>;

    static RemoteNotifications& shared();

    // Answers on the main queue, on its next turn, with the token or the failure.
    void registerForRemoteNotifications(TokenHandler onToken, FailureHandler onFailure);
    bool isRegisteredForRemoteNotifications() const;
    void unregisterForRemoteNotifications();

    // Tests and the driver switch registration off and on; nothing set follows the environment.
    void setRegistrationEnabled(std::optional<bool> enabled);
    bool isRegistrationEnabled() const;

    // Makes registrations asked through the application object answer its delegate
    // (applicationDidRegister... / applicationDidFailToRegister...). Call once the application has
    // launched, for instance from the application delegate's launch handler.
    void installForApplication();

    // This installation's token, made and kept on first use. Throws std::system_error when the
    // home cannot be written.
    static foundation::Data installationToken();
    static constexpr std::size_t tokenLength = 32;

private:
    mutable std::mutex mutex_;
    std::optional<bool> enabled_;
    bool registered_ = false;
};

}  // namespace notifications
