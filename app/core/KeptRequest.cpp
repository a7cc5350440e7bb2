#include "app/core/KeptRequest.h"

#include <map>

#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "monitoring/Monitoring.h"
#include "platform/logging/Labelled.h"

namespace kestrova::kept_detail {

namespace {

std::map<std::uint64_t, reactive::AnyCancellable>& keptRequests() {
    static std::map<std::uint64_t, reactive::AnyCancellable> requests;
    return requests;
}

std::optional<std::uint64_t> currentHand() {
    const auto& env = AppEnvironment::current();
    if (!env.sessionManager.isSet()) return std::nullopt;
    return env.sessionManager->sessionSubject.ownerChanges();
}

}  // namespace

std::uint64_t keepRequest(reactive::AnyCancellable cancellable) {
    static std::uint64_t nextId = 0;
    const auto id = nextId++;
    keptRequests().emplace(id, std::move(cancellable));
    return id;
}

void releaseRequestLater(std::uint64_t id) {
    mainScheduler().schedule([id] { keptRequests().erase(id); });
}

dispatch::AnyScheduler mainScheduler() { return AppEnvironment::current().scheduler; }

SentBy sentByNow() { return SentBy{currentHand(), false}; }

bool answerBelongsToSession(SentBy& sentBy) {
    if (!sentBy.hand || currentHand() == sentBy.hand) return true;
    if (!sentBy.dropLogged) {
        sentBy.dropLogged = true;
        const auto& env = AppEnvironment::current();
        if (env.monitoring.isSet() && env.monitoring->logger.isEnabled(logging::Level::notice)) {
            logging::labelled(env.monitoring->logger, "KeptRequest")
                .notice("Answer dropped: the session changed hands since its request was sent");
        }
    }
    return false;
}

}  // namespace kestrova::kept_detail
