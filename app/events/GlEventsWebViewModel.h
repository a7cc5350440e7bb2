#pragma once
// A plain in-app page of the platform's events site with the student signed in: its first request
// carries the student's access token as a bearer token, to the events site only and over https
// (or to the local platform on loopback; see mayCarryBearerToken).
#include <memory>
#include <optional>

#include "platform/foundation/URL.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"
#include "platform/webkit/URLRequest.h"
#include "platform/webkit/WKWebsiteDataStore.h"

namespace kestrova {

class GlEventsWebViewModel : public reactive::ObservableObject {
public:
    explicit GlEventsWebViewModel(foundation::URL url);

    const std::shared_ptr<webkit::WKWebsiteDataStore> dataStore;
    // Set once the token has been read; without a stored token, the request without it.
    reactive::Published<std::optional<webkit::URLRequest>> urlRequest;

private:
    reactive::AnyCancellable tokenCancellable;
};

// Whether a hop of the page may keep the bearer token of its first request: only on that
// request's own origin (scheme, host and port), and only where the token may go at all.
bool keepsBearerToken(const foundation::URL& hop, const foundation::URL& firstRequest);

}  // namespace kestrova
