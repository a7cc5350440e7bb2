// The entries: one per write she made, from her tap to its outcome. Guarantees: an entry is
// counted on its way (a logout waits for it, the program's end keeps it) until it is answered,
// dropped, abandoned with its session, or settled by a read; an entry whose outcome is unknown
// stays until a read shows the server holds it or its thing is settled; no answer, read or
// waiter is acted on after the entry ended; nothing reads an entry after calling out.
#include "app/core/WritesOnTheirWay.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "app/core/WritesOnTheirWayDetail.h"
#include "monitoring/Monitoring.h"
#include "platform/logging/Labelled.h"

namespace kestrova {

namespace writes_detail {

std::uint64_t handOf(const SessionIdentity& session) { return session.hand.value_or(0); }

const char* kindName(WriteKind kind) {
    switch (kind) {
        case WriteKind::jobAction: return "job ad action";
        case WriteKind::listSave: return "list save";
        case WriteKind::application: return "application";
        case WriteKind::signUp: return "sign-up";
        case WriteKind::shortlistAnswer: return "shortlist answer";
        case WriteKind::profile: return "profile write";
        case WriteKind::jobAlert: return "job alert";
        case WriteKind::accountDeletion: return "account deletion";
        case WriteKind::change: break;
    }
    return "change";
}

void logWrite(logging::Level level, const std::string& message, WriteKind kind) {
    const auto& env = AppEnvironment::current();
    if (!env.monitoring.isSet() || !env.monitoring->logger.isEnabled(level)) return;
    const auto logger = logging::labelled(env.monitoring->logger, "WritesOnTheirWay");
    if (level == logging::Level::error) {
        logger.error(message, {{"write", kindName(kind)}});
    } else {
        logger.notice(message, {{"write", kindName(kind)}});
    }
}

}  // namespace writes_detail

using namespace writes_detail;

WritesOnTheirWay& WritesOnTheirWay::shared() {
    static WritesOnTheirWay writes;
    static const bool following = (readAgainInTheForeground(), true);
    (void)following;
    return writes;
}

WritesOnTheirWay::Id WritesOnTheirWay::made(WriteKind kind, SessionIdentity session, std::function<void()> abandon) {
    return made(kind, std::move(session), Telling{}, std::move(abandon), nullptr);
}

WritesOnTheirWay::Id WritesOnTheirWay::made(WriteKind kind, SessionIdentity session, Telling telling,
                                            std::function<void()> abandon) {
    return made(kind, std::move(session), std::move(telling), std::move(abandon), nullptr);
}

WritesOnTheirWay::Id WritesOnTheirWay::made(WriteKind kind, SessionIdentity session, std::function<void()> abandon,
                                            ReadBack readBack) {
    return made(kind, std::move(session), Telling{}, std::move(abandon), std::move(readBack));
}

WritesOnTheirWay::Id WritesOnTheirWay::made(WriteKind kind, SessionIdentity session, Telling telling,
                                            std::function<void()> abandon, ReadBack readBack) {
    return enter(Entry{kind, std::move(session), false, std::move(abandon), nullptr, std::move(telling),
                       std::move(readBack), false});
}

WritesOnTheirWay::Id WritesOnTheirWay::enter(Entry entry) {
    entry.quiet = remaking_;
    const auto id = next_++;
    entries_.emplace(id, std::move(entry));
    return id;
}

void WritesOnTheirWay::readBackWith(Id id, ReadBack readBack) {
    if (const auto found = entries_.find(id); found != entries_.end()) found->second.readBack = std::move(readBack);
}

void WritesOnTheirWay::untold(Id id) {
    if (const auto found = entries_.find(id); found != entries_.end()) found->second.telling = Telling{};
}

void WritesOnTheirWay::keepAtTheEnd(Id id, std::function<std::optional<KeptRecord>()> record) {
    if (const auto found = entries_.find(id); found != entries_.end()) found->second.record = std::move(record);
}

void WritesOnTheirWay::left(Id id) {
    if (const auto found = entries_.find(id); found != entries_.end()) {
        found->second.left = true;
        found->second.abandon = nullptr;
    }
}

void WritesOnTheirWay::answered(Id id, bool refused) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    // A read-back settles it: this is the answer that was lost, or a refusal it replaces. Done, as a
    // newer read showed it, it is settled so when the read-back lands, whatever that older read saw.
    if (found->second.readingBack) {
        if (!refused) found->second.shownDone = true;
        return;
    }
    const Entry entry = std::move(found->second);
    entries_.erase(found);
    if (!refused) noteLast(id, entry, true);
    // Answered: the server took it, and a change made again since her tap counts its rounds anew.
    if (!refused && !entry.thing.empty() && isCurrentSession(entry.session)) rounds_.erase(entry.thing);
    if (!refused && !entry.thing.empty()) {
        auto& latest = answeredOnThing_[entry.thing];
        if (latest.first != handOf(entry.session) || latest.second < id) latest = {handOf(entry.session), id};
        // The server took it: it holds her change, unless a later write of hers was answered first.
        if (auto state = stateOfEntry(id, entry); state && latest.second == id && isCurrentSession(entry.session)) {
            shown_.insert_or_assign(entry.thing, Shown{entry.session, std::move(state), id});
        }
    }
    tellEnded(id, refused);
    if (refused) tellRefusal(entry);
    tellWaiters();
    releaseTurns();
}

void WritesOnTheirWay::unknownOutcome(Id id, std::function<void(bool done)> settled) {
    const auto found = entries_.find(id);
    if (found == entries_.end() || found->second.readingBack) return;
    found->second.left = true;
    found->second.abandon = nullptr;
    auto readBack = found->second.readBack;
    if (!readBack) {
        logWrite(logging::Level::notice, "Write's answer lost, with no way to read it back", found->second.kind);
        settleReadBack(id, ReadShows::unknown, settled);
        return;
    }
    found->second.readingBack = true;
    logWrite(logging::Level::notice, "Write's answer lost: reading back what the server holds", found->second.kind);
    // Heard once: a read-back that answers twice settles it by its first answer.
    auto once = std::make_shared<bool>(false);
    readBack([this, id, once, settled = std::move(settled)](ReadShows shows) {
        if (std::exchange(*once, true)) return;
        settleReadBack(id, shows, settled);
    });
}

void WritesOnTheirWay::settleReadBack(Id id, ReadShows shows, const std::function<void(bool done)>& settled) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    found->second.readingBack = false;
    if (found->second.shownDone) shows = ReadShows::done;
    // A read that does not show the write may have come before the server acted on it: it proves
    // nothing, and is never a refusal. Her notice says a read was made.
    const bool readMade = shows == ReadShows::notDone;
    if (shows == ReadShows::notDone) shows = ReadShows::unknown;
    const bool hers = isCurrentSession(found->second.session);
    // Her screens settle first, so that what is told is told over what the server holds.
    if (settled && hers) settled(shows == ReadShows::done);
    if (shows == ReadShows::done) {
        answered(id, false);
        return;
    }
    keepUnknown(id, readMade);
    releaseTurns();
}

void WritesOnTheirWay::keepUnknown(Id id, bool readMade) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    logWrite(logging::Level::error, "Write's outcome unknown: no try of it was answered", found->second.kind);
    // The server may hold it: it is her last change on its thing, as an answered one would be.
    noteLast(id, found->second, false);
    if (std::find(ended_.begin(), ended_.end(), found->second.session) != ended_.end()) {
        // Her session is over, and nothing more can be sent for her: she hears that it may not
        // have been saved, never that it was refused, and only she does. Taken out before anything
        // is told: a teller may end a session, and so erase what it is told of.
        const Entry entry = std::move(found->second);
        entries_.erase(found);
        const auto now = currentSession();
        if (entry.quiet) {
            // A change made again after a late try: she heard of it already.
        } else if (now.userId && now.userId == entry.session.userId) {
            showNotice(maybeNotSavedKeyOf(entry.kind, entry.record, readMade), "WritesOnTheirWay");
        } else if (entry.session.userId) {
            keepFor(*entry.session.userId, maybeNotSavedKeyOf(entry.kind, entry.record, readMade));
        }
        tellEnded(id, false);
        tellWaiters();
        return;
    }
    // What the notice needs is read now: a waiter told below may be a logout's, which ends the
    // session and erases this entry with it (the session's end then keeps the notice for her).
    Entry& entry = found->second;
    const SessionIdentity session = entry.session;
    const bool tell = !entry.unknown && !entry.quiet && isCurrentSession(session);
    if (!entry.unknown) entry.unknownNotice = maybeNotSavedKeyOf(entry.kind, entry.record, readMade);
    entry.unknown = true;
    entry.left = true;
    entry.abandon = nullptr;
    // Nothing more will answer it: a logout does not wait for it, and a quit keeps it.
    tellWaiters();
    const auto still = entries_.find(id);
    if (!tell || still == entries_.end() || !isCurrentSession(session) || watched_.contains(handOf(session))) return;
    still->second.unknownTold = true;
    const std::string notice = still->second.unknownNotice;
    showNotice(notice, "WritesOnTheirWay");
}

void WritesOnTheirWay::dropped(Id id) {
    if (entries_.erase(id) == 0) return;
    tellEnded(id, false);
    tellWaiters();
    releaseTurns();
}

bool WritesOnTheirWay::hasOnTheirWay(const SessionIdentity& session) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& entry) {
        return entry.second.session.hand == session.hand && !entry.second.unknown;
    });
}

void WritesOnTheirWay::whenAllAnswered(const SessionIdentity& session, std::function<void()> done) {
    if (!done) return;
    if (!hasOnTheirWay(session)) {
        done();
        return;
    }
    waiters_.emplace_back(session, std::move(done));
}

void WritesOnTheirWay::tellWaiters() {
    std::vector<std::function<void()>> ready;
    std::erase_if(waiters_, [&](auto& waiter) {
        if (hasOnTheirWay(waiter.first)) return false;
        ready.push_back(std::move(waiter.second));
        return true;
    });
    for (const auto& done : ready) done();
}

void WritesOnTheirWay::watchRefusals(const SessionIdentity& session) { watched_.try_emplace(handOf(session)); }

WritesOnTheirWay::Untold WritesOnTheirWay::endSession(const SessionIdentity& session) {
    Untold untold;
    if (const auto watched = watched_.find(handOf(session)); watched != watched_.end()) {
        untold = std::move(watched->second);
        watched_.erase(watched);
    }
    // Taken out first: an owner that forgets one may report back here.
    std::vector<Entry> unsent;
    std::vector<Id> unsentIds;
    std::vector<Id> unknownIds;
    std::vector<std::string> untoldUnknown;
    std::erase_if(entries_, [&](auto& entry) {
        if (entry.second.session.hand != session.hand) return false;
        // Nothing will be sent for her any more. Told already that it may not have been saved, or
        // it became unknown as this session ended (the logout's wait ended with it): then she hears
        // it at her next sign-in, never over a sign-in the next student may use.
        if (entry.second.unknown) {
            unknownIds.push_back(entry.first);
            if (!entry.second.unknownTold && !entry.second.quiet && session.userId) {
                untoldUnknown.push_back(entry.second.unknownNotice);
            }
            return true;
        }
        if (entry.second.left) return false;
        unsent.push_back(std::move(entry.second));
        unsentIds.push_back(entry.first);
        return true;
    });
    for (const auto& notice : untoldUnknown) keepFor(*session.userId, notice);
    for (const auto id : unknownIds) tellEnded(id, false);
    // Told with the logout's notice, not as refusals.
    for (const auto id : unsentIds) tellEnded(id, false);
    for (const auto& entry : unsent) {
        ++untold.unsent[entry.kind];
        if (const auto list = listOf(entry.kind, entry.record)) untold.unsentLists.insert(*list);
        if (entry.abandon) entry.abandon();
    }
    if (std::find(ended_.begin(), ended_.end(), session) == ended_.end()) ended_.push_back(session);
    tellWaiters();
    releaseTurns();
    return untold;
}

std::vector<WritesOnTheirWay::Unanswered> WritesOnTheirWay::unanswered(const SessionIdentity& session) const {
    std::vector<Unanswered> out;
    for (const auto& [id, entry] : entries_) {
        if (entry.session.hand != session.hand) continue;
        const auto answeredOn = entry.thing.empty() ? answeredOnThing_.end() : answeredOnThing_.find(entry.thing);
        const bool since = answeredOn != answeredOnThing_.end() && answeredOn->second.first == handOf(entry.session) &&
                           answeredOn->second.second > id;
        out.push_back(Unanswered{entry.kind, entry.left, entry.record ? entry.record() : std::nullopt, id, since, entry.thing,
                                 entry.change ? entry.change->kept : std::nullopt});
    }
    return out;
}

std::vector<WritesOnTheirWay::Elsewhere> WritesOnTheirWay::unansweredElsewhere(const SessionIdentity& current) const {
    std::vector<Elsewhere> out;
    for (const auto& [id, entry] : entries_) {
        if (entry.session.hand != current.hand) out.push_back(Elsewhere{entry.session.userId, entry.kind});
    }
    return out;
}

std::size_t WritesOnTheirWay::watchedRefusals(const SessionIdentity& session) const {
    const auto watched = watched_.find(handOf(session));
    if (watched == watched_.end()) return 0;
    std::size_t count = 0;
    for (const auto& [kind, refused] : watched->second.refused) count += refused;
    return count;
}

std::map<WriteKind, std::size_t> WritesOnTheirWay::watchedRefusalsByKind(const SessionIdentity& session) const {
    const auto watched = watched_.find(handOf(session));
    if (watched == watched_.end()) return {};
    return watched->second.refused;
}

void WritesOnTheirWay::whenEnded(Id id, std::function<void(bool refused)> ended) {
    if (!ended) return;
    if (!entries_.contains(id)) {
        ended(false);
        return;
    }
    endWatchers_.emplace(id, std::move(ended));
}

void WritesOnTheirWay::tellEnded(Id id, bool refused) {
    const auto [first, last] = endWatchers_.equal_range(id);
    std::vector<std::function<void(bool)>> watchers;
    for (auto watcher = first; watcher != last; ++watcher) watchers.push_back(std::move(watcher->second));
    endWatchers_.erase(first, last);
    for (const auto& ended : watchers) ended(refused);
}

}  // namespace kestrova
