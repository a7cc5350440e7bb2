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

// Until when the server may still act on a try whose answer was lost. The client's time-out ends
// its wait, not the gateway's work: a call it gave up on may still be carried out a while after.
// So two time-outs after the try left, and at least one after its loss was seen (a try that timed
// out is seen lost a whole time-out after it left).
double lateLandingWindowEnd(double leftAt, double lossSeenAt) {
    constexpr double timeOut = http::kDefaultTimeoutInterval;
    return std::max(leftAt + 2 * timeOut, lossSeenAt + timeOut);
}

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

WritesOnTheirWay::Unsettled& WritesOnTheirWay::unsettledOf(const std::string& thing, const SessionIdentity& session) {
    auto& unsettled = unsettled_[thing];
    if (unsettled.session != session) unsettled = Unsettled{.session = session, .lateUntil = 0, .armed = false, .tries = {}};
    return unsettled;
}

void WritesOnTheirWay::extendWindow(const std::string& thing, Unsettled& unsettled, double until) {
    unsettled.lateUntil = std::max(unsettled.lateUntil, until);
    armLateCheck(thing);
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

std::vector<WritesOnTheirWay::UnsettledThing> WritesOnTheirWay::unsettledThings(const SessionIdentity& session) const {
    std::vector<UnsettledThing> things;
    const auto& env = AppEnvironment::current();
    if (!env.scheduler.isSet() || !env.date.isSet()) return things;
    // The window's end moves from the scheduler's clock to the date's, which outlives the run.
    const double dateNow = env.date().timeIntervalSinceReferenceDate;
    const double clockNow = env.scheduler->now();
    for (const auto& [thing, unsettled] : unsettled_) {
        if (unsettled.session != session) continue;
        const auto found = lasts_.find(thing);
        const Last* last = found != lasts_.end() && found->second.session == session ? &found->second : nullptr;
        UnsettledThing kept{.thing = thing,
                            .windowEndsAt = dateNow + std::max(0.0, unsettled.lateUntil - clockNow),
                            .last = last ? last->change.kept : std::nullopt,
                            .hadLast = last != nullptr,
                            .asked = {},
                            .everyTryReadable = true};
        for (const auto* lost : triesBefore(unsettled, last)) {
            if (lost->kept) {
                kept.asked.push_back(*lost->kept);
            } else {
                kept.everyTryReadable = false;
            }
        }
        things.push_back(std::move(kept));
    }
    return things;
}

void WritesOnTheirWay::carryUnsettled(const UnsettledThing& kept, SessionIdentity session, std::optional<LastChange> last,
                                      std::vector<ReadBack> asked) {
    if (kept.thing.empty()) return;
    const auto& env = AppEnvironment::current();
    if (!env.scheduler.isSet() || !env.date.isSet()) return;
    const double left = kept.windowEndsAt - env.date().timeIntervalSinceReferenceDate;
    auto& unsettled = unsettledOf(kept.thing, session);
    // A change of this run is newer than the last run's.
    if (last) {
        const auto found = lasts_.find(kept.thing);
        if (found == lasts_.end() || found->second.session != session) {
            lasts_.insert_or_assign(kept.thing, Last{.session = session, .change = std::move(*last), .write = 0,
                                                     .generation = ++lastGeneration_});
        }
    }
    // The asks as the last run kept them, each with its read as the owner rebuilt it (in order).
    const auto count = std::max(asked.size(), kept.asked.size());
    for (std::size_t at = 0; at < count; ++at) {
        unsettled.tries.push_back(LostTry{.write = 0,
                                          .asked = at < asked.size() ? std::move(asked[at]) : nullptr,
                                          .kept = at < kept.asked.size() ? std::optional(kept.asked[at]) : std::nullopt});
    }
    // One that could not say what it asked still counts as held.
    if (!kept.everyTryReadable) unsettled.tries.push_back(LostTry{});
    extendWindow(kept.thing, unsettled, env.scheduler->now() + std::max(0.0, left));
}

void WritesOnTheirWay::lastChangeIs(Id id, LastChange change) {
    if (const auto found = entries_.find(id); found != entries_.end()) found->second.change = std::move(change);
}

void WritesOnTheirWay::noteLast(Id id, const Entry& entry) {
    if (entry.thing.empty() || !entry.change || !isCurrentSession(entry.session)) return;
    lasts_.insert_or_assign(entry.thing, Last{.session = entry.session, .change = *entry.change, .write = id,
                                              .generation = ++lastGeneration_});
}

void WritesOnTheirWay::lastAnswered(const std::string& thing, LastChange change) {
    if (thing.empty()) return;
    lasts_.insert_or_assign(thing, Last{.session = currentSession(), .change = std::move(change), .write = 0,
                                        .generation = ++lastGeneration_});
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
    // A write on its way has the last word; once it ended, it is what is checked.
    if (onItsWay(thing)) return whenThingFree(thing, [this, thing] { checkLate(thing); });
    const auto* last = lastOf(thing);
    // Her last change's own tries asked what she wants: only an earlier change's can undo it.
    const auto before = last ? triesBefore(found->second, last) : std::vector<const LostTry*>{};
    if (!last || before.empty()) {
        unsettled_.erase(found);
        return;
    }
    const bool everyTryReadable = std::all_of(before.begin(), before.end(), [](const LostTry* lost) { return bool(lost->asked); });
    auto asks = std::make_shared<std::vector<ReadBack>>();
    for (const auto* lost : before) {
        if (lost->asked) asks->push_back(lost->asked);
    }
    const auto holds = last->change.holds;
    const auto generation = last->generation;
    // Nothing reads what the server holds: as unknown, it is left as it is.
    if (!holds) {
        unsettled_.erase(found);
        return;
    }
    logNotice("A lost try can no longer land: her last change is read back", thing);
    // Whether anything moved while the server was read: a try lost meanwhile moved the window on
    // (checked at its new end, as armed then); her last change or a write on its way is read again.
    enum class Moved { nothing, window, change };
    const auto moved = [this, thing, generation, window = found->second.lateUntil] {
        const auto found = unsettled_.find(thing);
        if (found != unsettled_.end() && found->second.lateUntil != window) return Moved::window;
        const auto* last = lastOf(thing);
        return !last || last->generation != generation || onItsWay(thing) ? Moved::change : Moved::nothing;
    };
    holds([this, thing, moved, everyTryReadable, asks](ReadShows shows) {
        const auto found = unsettled_.find(thing);
        if (found == unsettled_.end()) return;
        if (!isCurrentSession(found->second.session)) {
            unsettled_.erase(found);
            return;
        }
        if (const auto what = moved(); what != Moved::nothing) {
            if (what == Moved::change) checkLate(thing);
            return;
        }
        if (shows != ReadShows::notDone) {
            if (shows == ReadShows::unknown) logNotice("Her last change could not be read back", thing);
            unsettled_.erase(found);
            return;
        }
        if (!everyTryReadable) return makeLastAgain(thing);
        // Whether what the server holds is a lost try of hers, landed late, or a change made since
        // elsewhere, which is as new as hers and stays.
        readEarlier(asks, 0, [this, thing, moved](bool held) {
            const auto found = unsettled_.find(thing);
            if (found == unsettled_.end()) return;
            if (!isCurrentSession(found->second.session)) {
                unsettled_.erase(found);
                return;
            }
            if (const auto what = moved(); what != Moved::nothing) {
                if (what == Moved::change) checkLate(thing);
                return;
            }
            if (held) return makeLastAgain(thing);
            logNotice("The server holds a change made elsewhere since: it is left as it is", thing);
            unsettled_.erase(found);
        });
    });
}

void WritesOnTheirWay::readEarlier(std::shared_ptr<const std::vector<ReadBack>> asks, std::size_t next,
                                   std::function<void(bool held)> held) {
    if (next >= asks->size()) return held(false);
    const auto read = (*asks)[next];
    read([this, asks, next, held = std::move(held)](ReadShows shows) {
        if (shows == ReadShows::done) return held(true);
        readEarlier(asks, next + 1, held);
    });
}

void WritesOnTheirWay::makeLastAgain(const std::string& thing) {
    const auto found = unsettled_.find(thing);
    const auto* last = lastOf(thing);
    if (found == unsettled_.end()) return;
    unsettled_.erase(found);
    if (!last) return;
    const auto makeAgain = last->change.makeAgain;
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
