#pragma once
// Turns links of the app's own scheme ("kestrova://action?type=…", "kestrova://connect_signin?…")
// into navigation actions. It only translates: ids go out as ids, loaded by whoever acts on them.
#include <memory>
#include <optional>

#include "NavigationRouter/NavigationAction.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/URLComponents.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/Never.h"

namespace kestrova {

class DeepLinkResolver {
public:
    explicit DeepLinkResolver(Monitoring monitoring);

    // The resolved actions; a new subscriber first gets the latest one, if any.
    reactive::AnyPublisher<NavigationAction, reactive::Never> action;

    // Runs on the caller's thread and sends there.
    void resolve(const foundation::URLComponents& components) const;
    void handleAction(const foundation::URLComponents& components) const;

    // Forgets the latest action, so the next subscriber gets nothing from before (logout).
    void clearLatestAction() const;

private:
    Monitoring monitoring_;
    // Empty (null) until the first action; a pointer rather than an optional keeps GCC from
    // false uninitialised-value warnings on the optional's moves.
    reactive::CurrentValueSubject<std::shared_ptr<const NavigationAction>, reactive::Never> actionSubject_;
};

}  // namespace kestrova
