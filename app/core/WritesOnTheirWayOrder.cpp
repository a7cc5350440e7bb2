// The registry's order of the writes on one thing, and its second look at a thing once a try
// whose answer was lost can no longer land (see WritesOnTheirWay.h). Kept apart from the entries'
// own life: what is here only reads the entries, and calls out once it has taken what it needs.
#include <algorithm>
#include <utility>
#include <vector>

#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "app/core/WritesOnTheirWay.h"
#include "monitoring/Monitoring.h"
#include "platform/http/Request.h"
#include "platform/logging/Labelled.h"

namespace kestrova {

namespace {

void logNotice(const std::string& message, const std::string& thing) {
    const auto& env = AppEnvironment::current();
    if (!env.monitoring.isSet() || !env.monitoring->logger.isEnabled(logging::Level::notice)) return;
    // A thing is named by its kind and an id at most: nothing of her.
    logging::labelled(env.monitoring->logger, "WritesOnTheirWay").notice(message, {{"thing", thing}});
}

// How long the server may still act on a try whose answer was lost: the client's own time-out,
// after which the transport gives up on any call, so the gateway's work for it is over too.
double lateLandingWindow() { return http::kDefaultTimeoutInterval; }

}  // namespace

bool WritesOnTheirWay::beingTried(const Entry& entry) const { return !entry.triesDone && !entry.unknown; }

bool WritesOnTheirWay::earlierBeingTried(Id id, const std::string& thing) const {
    const auto found = entries_.find(id);
    if (thing.empty() || found == entries_.end()) return false;
    // Her things are hers: another session's write never holds hers back.
    const auto& session = found->second.session;
    return std::any_of(entries_.begin(), found, [&](const auto& entry) {
        return entry.second.thing == thing && entry.second.session.hand == session.hand && beingTried(entry.second);
    });
}

void WritesOnTheirWay::onThing(Id id, std::string thing, std::string note) {
    if (const auto found = entries_.find(id); found != entries_.end()) {
        found->second.thing = std::move(thing);
        found->second.note = std::move(note);
    }
}

void WritesOnTheirWay::whenItsTurn(Id id, std::function<void()> go) {
    if (!go) return;
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    if (!earlierBeingTried(id, found->second.thing)) {
        go();
        return;
    }
    logNotice("Write waits for the one before it on the same thing", found->second.thing);
    turns_.emplace_back(id, std::move(go));
}

void WritesOnTheirWay::triesEnded(Id id) {
    if (const auto found = entries_.find(id); found != entries_.end()) found->second.triesDone = true;
    releaseTurns();
}

std::optional<std::string> WritesOnTheirWay::onItsWay(const std::string& thing) const {
    std::optional<std::string> note;
    const auto session = currentSession();
    for (const auto& [id, entry] : entries_) {
        if (entry.thing == thing && entry.session.hand == session.hand && (beingTried(entry) || entry.readingBack)) {
            note = entry.note;
        }
    }
    return note;
}

void WritesOnTheirWay::whenThingFree(const std::string& thing, std::function<void()> free) {
    if (!free) return;
    if (!onItsWay(thing)) {
        free();
        return;
    }
    freeWatchers_.emplace_back(thing, std::move(free));
}

void WritesOnTheirWay::followThing(const std::string& thing, std::weak_ptr<const void> owner,
                                   std::function<void(bool onItsWay)> shown) {
    if (!shown || !onItsWay(thing)) return;
    shown(true);
    whenThingFree(thing, [owner = std::move(owner), shown] {
        if (!owner.expired()) shown(false);
    });
}

void WritesOnTheirWay::releaseTurns() {
    // Everything is decided before anything is called: a write let go may make or end entries.
    std::vector<std::function<void()>> ready;
    std::erase_if(turns_, [&](auto& turn) {
        const auto found = entries_.find(turn.first);
        if (found == entries_.end()) return true;
        if (earlierBeingTried(turn.first, found->second.thing)) return false;
        ready.push_back(std::move(turn.second));
        return true;
    });
    std::vector<std::function<void()>> free;
    std::erase_if(freeWatchers_, [&](auto& watcher) {
        // A thing whose next write is about to leave is still on its way.
        if (onItsWay(watcher.first)) return false;
        free.push_back(std::move(watcher.second));
        return true;
    });
    for (const auto& go : ready) go();
    for (const auto& told : free) told();
}

void WritesOnTheirWay::mayLandLate(const std::string& thing, SessionIdentity session, double leftAt, ReadBack lost,
                                   std::optional<KeptRecord> lostKept) {
    if (thing.empty()) return;
    auto& unsettled = unsettled_[thing];
    if (unsettled.session != session) {
        unsettled = Unsettled{.session = std::move(session), .lateUntil = 0, .armed = false, .last = std::nullopt, .generation = 0,
                              .earlier = {}, .earlierKept = {}, .everyTryReadable = true, .everyTryKept = true};
    }
    unsettled.lateUntil = std::max(unsettled.lateUntil, leftAt + lateLandingWindow());
    if (lost) {
        unsettled.earlier.push_back(std::move(lost));
    } else {
        unsettled.everyTryReadable = false;
    }
    if (lostKept) {
        unsettled.earlierKept.push_back(std::move(*lostKept));
    } else {
        unsettled.everyTryKept = false;
    }
    armLateCheck(thing);
}

std::vector<WritesOnTheirWay::UnsettledThing> WritesOnTheirWay::unsettledThings(const SessionIdentity& session) const {
    std::vector<UnsettledThing> things;
    const auto& env = AppEnvironment::current();
    if (!env.scheduler.isSet() || !env.date.isSet()) return things;
    // The window's end moves from the scheduler's clock to the date's, which outlives the run.
    const double dateNow = env.date().timeIntervalSinceReferenceDate;
    const double clockNow = env.scheduler->now();
    for (const auto& [thing, unsettled] : unsettled_) {
        if (unsettled.session != session) continue;
        things.push_back(UnsettledThing{.thing = thing,
                                        .windowEndsAt = dateNow + std::max(0.0, unsettled.lateUntil - clockNow),
                                        .last = unsettled.last ? unsettled.last->kept : std::nullopt,
                                        .hadLast = unsettled.last.has_value(),
                                        .asked = unsettled.earlierKept,
                                        .everyTryReadable = unsettled.everyTryReadable && unsettled.everyTryKept});
    }
    return things;
}

void WritesOnTheirWay::carryUnsettled(const UnsettledThing& kept, SessionIdentity session, std::optional<LastChange> last,
                                      std::vector<ReadBack> asked) {
    if (kept.thing.empty()) return;
    const auto& env = AppEnvironment::current();
    if (!env.scheduler.isSet() || !env.date.isSet()) return;
    const double left = kept.windowEndsAt - env.date().timeIntervalSinceReferenceDate;
    auto& unsettled = unsettled_[kept.thing];
    if (unsettled.session != session) {
        unsettled = Unsettled{.session = std::move(session), .lateUntil = 0, .armed = false, .last = std::nullopt, .generation = 0,
                              .earlier = {}, .earlierKept = {}, .everyTryReadable = true, .everyTryKept = true};
    }
    unsettled.lateUntil = std::max(unsettled.lateUntil, env.scheduler->now() + std::max(0.0, left));
    if (last && !unsettled.last) unsettled.last = std::move(last);
    for (auto& read : asked) unsettled.earlier.push_back(std::move(read));
    unsettled.earlierKept.insert(unsettled.earlierKept.end(), kept.asked.begin(), kept.asked.end());
    unsettled.everyTryReadable = unsettled.everyTryReadable && kept.everyTryReadable;
    armLateCheck(kept.thing);
}

void WritesOnTheirWay::lastAnswered(const std::string& thing, LastChange change) {
    const auto found = unsettled_.find(thing);
    if (found == unsettled_.end() || found->second.session != currentSession()) return;
    found->second.last = std::move(change);
    ++found->second.generation;
}

void WritesOnTheirWay::armLateCheck(const std::string& thing) {
    const auto& env = AppEnvironment::current();
    auto& unsettled = unsettled_[thing];
    if (unsettled.armed || !env.scheduler.isSet()) return;
    const dispatch::AnyScheduler& scheduler = env.scheduler;
    unsettled.armed = true;
    const double wait = std::max(0.0, unsettled.lateUntil - scheduler.now());
    scheduler.scheduleAfter(wait, [this, thing, armedFor = unsettled.lateUntil, run = unsettledRun_] {
        if (run != unsettledRun_) return;
        const auto found = unsettled_.find(thing);
        if (found == unsettled_.end()) return;
        found->second.armed = false;
        // A later lost try moved the end of the window.
        if (found->second.lateUntil > armedFor) return armLateCheck(thing);
        checkLate(thing);
    });
}

void WritesOnTheirWay::checkLate(const std::string& thing) {
    const auto found = unsettled_.find(thing);
    if (found == unsettled_.end()) return;
    if (!isCurrentSession(found->second.session)) {
        unsettled_.erase(found);
        return;
    }
    // A write on its way has the last word; once it ended, its answer is what is checked.
    if (onItsWay(thing)) return whenThingFree(thing, [this, thing] { checkLate(thing); });
    if (!found->second.last) {
        unsettled_.erase(found);
        return;
    }
    const auto holds = found->second.last->holds;
    const auto generation = found->second.generation;
    logNotice("A lost try can no longer land: her last change is read back", thing);
    holds([this, thing, generation](ReadShows shows) {
        const auto found = unsettled_.find(thing);
        if (found == unsettled_.end()) return;
        // Another change was answered meanwhile: that one is checked.
        if (found->second.generation != generation) return checkLate(thing);
        if (shows != ReadShows::notDone || !isCurrentSession(found->second.session) || onItsWay(thing)) {
            if (shows == ReadShows::unknown) logNotice("Her last change could not be read back", thing);
            unsettled_.erase(found);
            return;
        }
        if (!found->second.everyTryReadable) return makeLastAgain(thing);
        // Whether what the server holds is a lost try of hers, landed late, or a change made since
        // elsewhere, which is as new as hers and stays.
        readEarlier(thing, 0, [this, thing, generation](bool held) {
            const auto found = unsettled_.find(thing);
            if (found == unsettled_.end()) return;
            if (found->second.generation != generation) return checkLate(thing);
            if (held && isCurrentSession(found->second.session) && !onItsWay(thing)) return makeLastAgain(thing);
            if (!held) logNotice("The server holds a change made elsewhere since: it is left as it is", thing);
            unsettled_.erase(found);
        });
    });
}

void WritesOnTheirWay::readEarlier(const std::string& thing, std::size_t next, std::function<void(bool held)> held) {
    const auto found = unsettled_.find(thing);
    if (found == unsettled_.end() || next >= found->second.earlier.size()) return held(false);
    const auto read = found->second.earlier[next];
    read([this, thing, next, held = std::move(held)](ReadShows shows) {
        if (shows == ReadShows::done) return held(true);
        readEarlier(thing, next + 1, held);
    });
}

void WritesOnTheirWay::makeLastAgain(const std::string& thing) {
    const auto found = unsettled_.find(thing);
    if (found == unsettled_.end() || !found->second.last) return;
    const auto makeAgain = std::move(found->second.last->makeAgain);
    unsettled_.erase(found);
    logNotice("The server holds an earlier change: her last one is made again", thing);
    if (!makeAgain) return;
    // What the owner enters now is this change made again: quiet, whatever its outcome.
    remaking_ = true;
    try {
        makeAgain();
    } catch (...) {
        remaking_ = false;
        throw;
    }
    remaking_ = false;
}

}  // namespace kestrova
