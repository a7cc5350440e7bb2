// The reconciliation: the second look at a thing once no lost try of it can land any more.
// Guarantees: a thing is never read before the end of the window its lost tries moved on, nor while
// a write on it is on its way; the read decides by her last change: held, settled; what the server
// held before it or what a lost try of hers asked, her last change made again, quietly; after two
// such rounds with no answer, told plainly and the server's state stands; anything else, a change
// made elsewhere, which stands; a read with no answer settles nothing and waits for the next chance.
#include "app/core/WritesOnTheirWay.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/SessionManager.h"
#include "app/core/WritesOnTheirWayDetail.h"
#include "monitoring/Monitoring.h"
#include "platform/http/Request.h"
#include "platform/logging/Labelled.h"

namespace kestrova {

namespace {

// Until when the server may still act on a try whose answer was lost. The client's time-out ends
// its wait, not the gateway's work: a call it gave up on may still be carried out a while after.
// So two time-outs after the try left, and at least one after its loss was seen (a try that timed
// out is seen lost a whole time-out after it left).
double lateLandingWindowEnd(double leftAt, double lossSeenAt) {
    constexpr double timeOut = http::kDefaultTimeoutInterval;
    return std::max(leftAt + 2 * timeOut, lossSeenAt + timeOut);
}

}  // namespace

using namespace writes_detail;

WritesOnTheirWay::Unsettled& WritesOnTheirWay::unsettledOf(const std::string& thing, const SessionIdentity& session) {
    auto& unsettled = unsettled_[thing];
    if (unsettled.session != session) unsettled = Unsettled{.session = session, .lateUntil = 0, .armed = false, .tries = {}};
    return unsettled;
}

void WritesOnTheirWay::extendWindow(const std::string& thing, Unsettled& unsettled, double until) {
    unsettled.lateUntil = std::max(unsettled.lateUntil, until);
    // A try lost since the read found no answer: the window's end is the next chance.
    unsettled.waitsForARead = false;
    armLateCheck(thing);
    tellWatchers();
}

void WritesOnTheirWay::mayLandLate(const std::string& thing, SessionIdentity session, double leftAt, ReadBack lost,
                                   std::optional<KeptRecord> lostKept) {
    if (thing.empty()) return;
    const auto& env = AppEnvironment::current();
    const double lossSeenAt = env.scheduler.isSet() ? env.scheduler->now() : leftAt;
    auto& unsettled = unsettledOf(thing, session);
    unsettled.tries.push_back(LostTry{.write = 0, .asked = std::move(lost), .kept = std::move(lostKept)});
    extendWindow(thing, unsettled, lateLandingWindowEnd(leftAt, lossSeenAt));
}

void WritesOnTheirWay::mayLandLate(Id id, double leftAt, ReadBack lost, std::optional<KeptRecord> lostKept) {
    const auto found = entries_.find(id);
    if (found == entries_.end() || found->second.thing.empty()) return;
    const auto thing = found->second.thing;
    const auto& env = AppEnvironment::current();
    const double lossSeenAt = env.scheduler.isSet() ? env.scheduler->now() : leftAt;
    auto& unsettled = unsettledOf(thing, found->second.session);
    unsettled.tries.push_back(LostTry{.write = id, .asked = std::move(lost), .kept = std::move(lostKept)});
    extendWindow(thing, unsettled, lateLandingWindowEnd(leftAt, lossSeenAt));
}

const WritesOnTheirWay::Last* WritesOnTheirWay::lastOf(const std::string& thing) const {
    const auto found = lasts_.find(thing);
    if (found == lasts_.end() || !isCurrentSession(found->second.session)) return nullptr;
    return &found->second;
}

std::vector<const WritesOnTheirWay::LostTry*> WritesOnTheirWay::triesBefore(const Unsettled& unsettled, const Last* last) const {
    std::vector<const LostTry*> before;
    for (const auto& lost : unsettled.tries) {
        if (last && last->write != 0 && lost.write == last->write) continue;
        before.push_back(&lost);
    }
    return before;
}

void WritesOnTheirWay::lastChangeIs(Id id, LastChange change) {
    if (const auto found = entries_.find(id); found != entries_.end()) found->second.change = std::move(change);
}

void WritesOnTheirWay::noteLast(Id id, const Entry& entry, bool answered) {
    if (entry.thing.empty() || !isCurrentSession(entry.session)) return;
    // A write she made after this one ended first (this one's read came later): that one is her last.
    if (const auto found = herLasts_.find(entry.thing);
        found != herLasts_.end() && found->second.session == entry.session && found->second.write > id) {
        return;
    }
    if (const auto found = lasts_.find(entry.thing);
        found != lasts_.end() && found->second.session == entry.session && found->second.write > id) {
        return;
    }
    if (auto state = entry.onHerLast || entry.state ? stateOfEntry(id, entry) : entry.change ? entry.change->state : nullptr) {
        herLasts_.insert_or_assign(entry.thing, Shown{entry.session, std::move(state), id});
    }
    if (!entry.change) return;
    lasts_.insert_or_assign(entry.thing, Last{.session = entry.session, .change = *entry.change, .write = id,
                                              .generation = ++lastGeneration_, .answered = answered, .kind = entry.kind});
}

void WritesOnTheirWay::lastAnswered(const std::string& thing, LastChange change) {
    if (thing.empty()) return;
    auto state = change.state;
    lasts_.insert_or_assign(thing, Last{.session = currentSession(), .change = std::move(change), .write = 0,
                                        .generation = ++lastGeneration_});
    // Answered: what the server holds.
    if (state) {
        herLasts_.insert_or_assign(thing, Shown{currentSession(), state});
        shown_.insert_or_assign(thing, Shown{currentSession(), std::move(state)});
    }
    tellWatchers();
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
        tellWatchers();
        return;
    }
    // A read on its way tells; one that found no answer waits for the next chance.
    if (found->second.reading || found->second.waitsForARead) return;
    // Never before the window's end, whoever calls: a try lost meanwhile may still land until then.
    const auto& env = AppEnvironment::current();
    if (env.scheduler.isSet() && env.scheduler->now() < found->second.lateUntil) return armLateCheck(thing);
    // A write on its way has the last word; once it ended, it is what is checked.
    if (onItsWay(thing)) return whenThingFree(thing, [this, thing] { checkLate(thing); });
    const auto* last = lastOf(thing);
    // Nothing reads what the server holds: as unknown, it is left as it is.
    if (!last || !last->change.holds) {
        unsettled_.erase(found);
        tellWatchers();
        return;
    }
    // The lost tries of an earlier change may have landed since. Her last change's own tries asked
    // what she wants; but when none of its tries was answered, the server may never have acted on
    // it and may hold what it held before it, which only her change made again replaces.
    const auto before = triesBefore(found->second, last);
    if (before.empty() && last->answered) {
        settleThing(thing, true);
        return;
    }
    bool everyTryReadable = std::all_of(before.begin(), before.end(), [](const LostTry* lost) { return bool(lost->asked); });
    auto asks = std::make_shared<std::vector<ReadBack>>();
    for (const auto* lost : before) {
        if (lost->asked) asks->push_back(lost->asked);
    }
    if (!last->answered) {
        if (last->change.before) {
            asks->push_back(last->change.before);
        } else {
            everyTryReadable = false;
        }
    }
    const auto holds = last->change.holds;
    const auto generation = last->generation;
    logNotice("No lost try can land any more: her last change is read back", thing);
    found->second.reading = true;
    // Whether anything moved while the server was read: a try lost meanwhile moved the window on
    // (checked at its new end); her last change or a write on its way is read again.
    enum class Moved { nothing, window, change };
    const auto moved = [this, thing, generation, window = found->second.lateUntil] {
        const auto found = unsettled_.find(thing);
        if (found != unsettled_.end() && found->second.lateUntil != window) return Moved::window;
        const auto* last = lastOf(thing);
        return !last || last->generation != generation || onItsWay(thing) ? Moved::change : Moved::nothing;
    };
    // What the read found, once it is still the thing's to tell: false when it is not (ended,
    // another session's, or moved on, then checked again).
    const auto stillAsked = [this, thing, moved] {
        const auto found = unsettled_.find(thing);
        if (found == unsettled_.end()) return false;
        found->second.reading = false;
        if (!isCurrentSession(found->second.session)) {
            unsettled_.erase(found);
            tellWatchers();
            return false;
        }
        if (moved() != Moved::nothing) {
            checkLate(thing);
            return false;
        }
        return true;
    };
    readUntilAnswered(holds, 0, [this, thing, stillAsked, everyTryReadable, asks](ReadShows shows) {
        if (!stillAsked()) return;
        if (shows == ReadShows::unknown) return waitForARead(thing);
        if (shows == ReadShows::done) return settleThing(thing, true);
        if (!everyTryReadable) return makeLastAgainOrGiveUp(thing);
        // Whether what the server holds is a lost try of hers landed late (or what it held before
        // her unanswered change), or a change made since elsewhere, which is as new as hers and stays.
        if (const auto found = unsettled_.find(thing); found != unsettled_.end()) found->second.reading = true;
        readEarlier(asks, 0, [this, thing, stillAsked](ReadShows held) {
            if (!stillAsked()) return;
            if (held == ReadShows::unknown) return waitForARead(thing);
            if (held == ReadShows::done) return makeLastAgainOrGiveUp(thing);
            logNotice("The server holds a change made elsewhere since: it is left as it is", thing);
            settleThing(thing, false);
        });
    });
}

void WritesOnTheirWay::readUntilAnswered(ReadBack read, int triedAgain, std::function<void(ReadShows)> shows) {
    const auto& env = AppEnvironment::current();
    const double startedAt = env.scheduler.isSet() ? env.scheduler->now() : 0;
    auto once = std::make_shared<bool>(false);
    read([this, read, triedAgain, shows = std::move(shows), once, startedAt](ReadShows answer) {
        if (std::exchange(*once, true)) return;
        if (answer != ReadShows::unknown) return shows(answer);
        // A read that got no answer is tried again as a write is: a few times with growing waits,
        // and once at most after one that waited out the whole time-out.
        const auto& env = AppEnvironment::current();
        const auto wait = kept_detail::waitBeforeSendingAgain(triedAgain + 1);
        const bool waitedOut = env.scheduler.isSet() &&
                               env.scheduler->now() - startedAt >= 0.75 * http::kDefaultTimeoutInterval && triedAgain > 0;
        if (!wait || waitedOut || !env.scheduler.isSet()) return shows(ReadShows::unknown);
        if (env.monitoring.isSet() && env.monitoring->logger.isEnabled(logging::Level::notice)) {
            logging::labelled(env.monitoring->logger, "WritesOnTheirWay")
                .notice("Read found no answer: reading it again", {{"try", std::to_string(triedAgain + 2)}});
        }
        env.scheduler->scheduleAfter(*wait, [this, read, triedAgain, shows, run = unsettledRun_] {
            if (run != unsettledRun_) return;
            readUntilAnswered(read, triedAgain + 1, shows);
        });
    });
}

void WritesOnTheirWay::readEarlier(std::shared_ptr<const std::vector<ReadBack>> asks, std::size_t next,
                                   std::function<void(ReadShows held)> held) {
    if (next >= asks->size()) return held(ReadShows::notDone);
    readUntilAnswered((*asks)[next], 0, [this, asks, next, held = std::move(held)](ReadShows shows) {
        if (shows != ReadShows::notDone) return held(shows);
        readEarlier(asks, next + 1, held);
    });
}

void WritesOnTheirWay::waitForARead(const std::string& thing) {
    const auto found = unsettled_.find(thing);
    if (found == unsettled_.end()) return;
    // Nothing is settled by a read that got no answer: the thing stays as it is, a quit keeps it,
    // and it is read at the next chance.
    logNotice("The thing could not be read: it is read again at the next chance", thing);
    found->second.waitsForARead = true;
    tellWatchers();
}

void WritesOnTheirWay::settleThing(const std::string& thing, bool hers) {
    const auto session = currentSession();
    unsettled_.erase(thing);
    rounds_.erase(thing);
    remade_.erase(thing);
    // Her writes on it whose outcome was unknown end here, told nothing more: the server's state
    // is what the read showed.
    std::vector<Id> ended;
    std::erase_if(entries_, [&](const auto& entry) {
        if (entry.second.thing != thing || entry.second.session.hand != session.hand || !entry.second.unknown) return false;
        ended.push_back(entry.first);
        return true;
    });
    std::function<void(bool)> settled;
    if (const auto* last = lastOf(thing)) {
        settled = last->change.settled;
        // Settled as hers: the server holds her last change. Otherwise its owner says what the
        // read showed (serverShows).
    }
    if (const auto mine = herLasts_.find(thing); hers && mine != herLasts_.end() && isCurrentSession(mine->second.session)) {
        shown_.insert_or_assign(thing, mine->second);
    }
    for (const auto id : ended) tellEnded(id, false);
    if (!ended.empty()) tellWaiters();
    if (settled) settled(hers);
    tellWatchers();
    // Settled, it is no longer what a launch killed from now on must find.
    if (carryChanged_) carryChanged_();
}

void WritesOnTheirWay::makeLastAgainOrGiveUp(const std::string& thing) {
    const auto* last = lastOf(thing);
    auto& rounds = rounds_[thing];
    if (!last || !last->change.makeAgain || rounds < 2) {
        ++rounds;
        return makeLastAgain(thing);
    }
    // Made again twice, and never answered: she is told plainly, and the screens take the server's.
    logNotice("Her last change was made again twice with no answer: the server's state stands", thing);
    const auto kind = last->kind;
    const auto list = last->change.kept ? std::optional(last->change.kept->kind) : std::nullopt;
    settleThing(thing, false);
    showNotice(notMadeKey(kind, list), "WritesOnTheirWay");
}

void WritesOnTheirWay::makeLastAgain(const std::string& thing) {
    const auto found = unsettled_.find(thing);
    const auto* last = lastOf(thing);
    if (found == unsettled_.end()) return;
    // Until its new write is answered, a quit (or a launch killed) keeps the thing with what the
    // window that ended held of it.
    Remade remade{.session = found->second.session, .asked = {}, .everyTryReadable = true, .making = true};
    for (const auto* lost : triesBefore(found->second, last)) {
        if (lost->kept) {
            remade.asked.push_back(*lost->kept);
        } else {
            remade.everyTryReadable = false;
        }
    }
    remade_.insert_or_assign(thing, std::move(remade));
    unsettled_.erase(found);
    const auto session = currentSession();
    // What was unknown of it is made again now: the new write has its own tries and window.
    std::vector<Id> replaced;
    std::erase_if(entries_, [&](const auto& entry) {
        if (entry.second.thing != thing || entry.second.session.hand != session.hand || !entry.second.unknown) return false;
        replaced.push_back(entry.first);
        return true;
    });
    for (const auto id : replaced) tellEnded(id, false);
    if (!replaced.empty()) tellWaiters();
    const auto makeAgain = last ? last->change.makeAgain : nullptr;
    if (last) logNotice("The server does not hold her last change: it is made again", thing);
    if (!makeAgain) {
        remade_.erase(thing);
        return tellWatchers();
    }
    // What the owner enters now is this change made again: quiet, whatever its outcome.
    remaking_ = true;
    try {
        makeAgain();
    } catch (...) {
        remaking_ = false;
        remade_.erase(thing);
        throw;
    }
    remaking_ = false;
    // From now on it is kept while its new write is here.
    if (const auto made = remade_.find(thing); made != remade_.end()) made->second.making = false;
    tellWatchers();
    if (carryChanged_) {
        carryChanged_();
        whenThingFree(thing, [this] {
            if (carryChanged_) carryChanged_();
        });
    }
}

}  // namespace kestrova
