#include "app/core/KeptRequest.h"

#include <iterator>
#include <map>
#include <string>

#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "monitoring/Monitoring.h"
#include "platform/http/Request.h"
#include "platform/logging/Labelled.h"

namespace kestrova::kept_detail {

namespace {

std::map<std::uint64_t, reactive::AnyCancellable>& keptRequests() {
    static std::map<std::uint64_t, reactive::AnyCancellable> requests;
    return requests;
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

SentBy sentByNow() { return SentBy{currentSession(), false}; }

bool answerBelongsToSession(SentBy& sentBy) {
    if (!sentBy.session.hand || isCurrentSession(sentBy.session)) return true;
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

std::optional<WritesOnTheirWay::Id> enterLeaving(const KeptAs& as, const SentBy& sentBy) {
    if (!as.isWrite()) return std::nullopt;
    auto& writes = WritesOnTheirWay::shared();
    const auto entry = as.entry() ? *as.entry() : writes.made(as.kind(), sentBy.session, as.telling());
    if (as.thing().empty()) {
        writes.left(entry);
    } else {
        writes.onThing(entry, as.thing(), as.asked(), as.note());
        if (as.lastChange()) writes.lastChangeIs(entry, *as.lastChange());
    }
    return entry;
}

void leaveInTurn(const std::optional<WritesOnTheirWay::Id>& entry, const std::string& thing, std::function<void()> leave) {
    if (!entry || thing.empty()) return leave();
    WritesOnTheirWay::shared().whenItsTurn(*entry, [entry = *entry, leave = std::move(leave)] {
        WritesOnTheirWay::shared().left(entry);
        leave();
    });
}

void endTries(const std::optional<WritesOnTheirWay::Id>& entry) {
    if (entry) WritesOnTheirWay::shared().triesEnded(*entry);
}

void tryMayLandLate(const std::optional<WritesOnTheirWay::Id>& entry, const std::string& thing, const SentBy& sentBy,
                    double leftAt, const WritesOnTheirWay::ReadBack& asked, const std::optional<KeptRecord>& askedKept) {
    if (thing.empty()) return;
    auto& writes = WritesOnTheirWay::shared();
    if (entry) {
        writes.mayLandLate(*entry, leftAt, asked, askedKept);
    } else {
        writes.mayLandLate(thing, sentBy.session, leftAt, asked, askedKept);
    }
}

void enterAnswer(const std::optional<WritesOnTheirWay::Id>& entry, bool failed) {
    if (entry) WritesOnTheirWay::shared().answered(*entry, failed);
}

void enterUnknownOutcome(const std::optional<WritesOnTheirWay::Id>& entry) {
    if (entry) WritesOnTheirWay::shared().unknownOutcome(*entry);
}

std::optional<double> waitBeforeSendingAgain(int sentAgain) {
    // Three more tries over about three and a half seconds: long enough for a connection that
    // dropped a moment to come back, short enough that the screen's spinner is not left turning.
    constexpr double kWaits[] = {0.5, 1.0, 2.0};
    if (sentAgain < 1 || sentAgain > static_cast<int>(std::size(kWaits))) return std::nullopt;
    return kWaits[sentAgain - 1];
}

double tryClock() { return mainScheduler().now(); }

bool waitedOutTheTimeOut(double sentAt) {
    // The platform's calls give up after the request's time-out (60 s). A try lost after most of
    // that waited for a server that answers late, and another try would wait as long; a dropped
    // connection loses its answer within a moment. Three quarters of the time-out tells them apart
    // without depending on how precisely the transport's timer fires.
    constexpr double kWaitedOut = 0.75 * http::kDefaultTimeoutInterval;
    return tryClock() - sentAt >= kWaitedOut;
}

void logSentAgain(int sentAgain) {
    const auto& env = AppEnvironment::current();
    if (env.monitoring.isSet() && env.monitoring->logger.isEnabled(logging::Level::notice)) {
        logging::labelled(env.monitoring->logger, "KeptRequest")
            .notice("Write's answer lost: sending it again", {{"try", std::to_string(sentAgain + 1)}});
    }
}

}  // namespace kestrova::kept_detail
