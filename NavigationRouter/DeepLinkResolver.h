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
#include "platform/reactive/PassthroughSubject.h"

namespace kestrova {

class DeepLinkResolver {
public:
    explicit DeepLinkResolver(Monitoring monitoring);

    // The resolved actions; a new subscriber first gets the latest link, if any. A sign-in
    // redirect ("connect_signin") reaches only the subscribers present when it arrives: it answers
    // the sign-in under way and is no destination, so it never takes the place of a link that
    // waits for the signed-in flow.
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
    reactive::PassthroughSubject<NavigationAction, reactive::Never> signInRedirectSubject_;
};

}  // namespace kestrova
