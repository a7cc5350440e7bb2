#include "app/core/WritesOnTheirWay.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/core/AppEnvironment.h"
#include "app/core/RefusalNotice.h"
#include "monitoring/Monitoring.h"
#include "platform/logging/Labelled.h"

namespace kestrova {

namespace {

std::uint64_t handOf(const SessionIdentity& session) { return session.hand.value_or(0); }

const char* kindName(WriteKind kind) {
    switch (kind) {
        case WriteKind::jobAction: return "job ad action";
        case WriteKind::listSave: return "list save";
        case WriteKind::application: return "application";
        case WriteKind::signUp: return "sign-up";
        case WriteKind::change: break;
    }
    return "change";
}

void log(logging::Level level, const std::string& message, WriteKind kind) {
    const auto& env = AppEnvironment::current();
    if (!env.monitoring.isSet() || !env.monitoring->logger.isEnabled(level)) return;
    const auto logger = logging::labelled(env.monitoring->logger, "WritesOnTheirWay");
    if (level == logging::Level::error) {
        logger.error(message, {{"write", kindName(kind)}});
    } else {
        logger.notice(message, {{"write", kindName(kind)}});
    }
}

}  // namespace

WritesOnTheirWay& WritesOnTheirWay::shared() {
    static WritesOnTheirWay writes;
    return writes;
}

const char* WritesOnTheirWay::notSentKey(WriteKind kind) {
    return kind == WriteKind::jobAction ? "job_actions_not_sent_message" : "profile_lists_not_sent_message";
}

const char* WritesOnTheirWay::refusedKey(WriteKind kind) {
    switch (kind) {
        case WriteKind::jobAction: return "job_actions_refused_message";
        case WriteKind::listSave: return "profile_lists_refused_message";
        case WriteKind::application: return "application_refused_after_logout_message";
        case WriteKind::change:
        case WriteKind::signUp: break;
    }
    return "changes_refused_after_logout_message";
}

WritesOnTheirWay::Id WritesOnTheirWay::made(WriteKind kind, SessionIdentity session, std::function<void()> abandon) {
    const auto id = next_++;
    entries_.emplace(id, Entry{kind, std::move(session), false, std::move(abandon), nullptr});
    return id;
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
    const Entry entry = std::move(found->second);
    entries_.erase(found);
    tellEnded(id, refused);
    if (refused) {
        const auto tell = [this](WriteKind kind) {
            if (lateTeller_) {
                lateTeller_(kind);
            } else {
                // Over whatever is up: the sign-in after a logout, or her screens when she
                // signed in again.
                showNoticeWhereSheIs(refusedKey(kind), "WritesOnTheirWay");
            }
        };
        if (const auto watched = watched_.find(handOf(entry.session)); watched != watched_.end()) {
            ++watched->second.refused[entry.kind];
        } else if (std::find(ended_.begin(), ended_.end(), entry.session) != ended_.end()) {
            // Her session is over: told where she is, unless another student has taken her place.
            const auto now = currentSession();
            log(logging::Level::error, "Write refused after its session ended", entry.kind);
            if (!now.userId || now.userId == entry.session.userId) tell(entry.kind);
        } else if (!entry.session.userId && !isCurrentSession(entry.session)) {
            // Made signed out, and a sign-in took the session since: its screen heard nothing. Such a
            // write is made on the way into an account (a sign-up, its confirmation, its e-mail), for
            // the student who then signs in, so it is hers wherever she is; a logout waiting for her
            // writes tells it with them over the sign-in.
            log(logging::Level::error, "Write made signed out refused after a sign-in", entry.kind);
            if (const auto watching = watched_.find(handOf(currentSession())); watching != watched_.end()) {
                ++watching->second.refused[entry.kind];
            } else {
                tell(entry.kind);
            }
        }
    }
    tellWaiters();
}

void WritesOnTheirWay::dropped(Id id) {
    if (entries_.erase(id) == 0) return;
    tellEnded(id, false);
    tellWaiters();
}

bool WritesOnTheirWay::hasOnTheirWay(const SessionIdentity& session) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& entry) { return entry.second.session.hand == session.hand; });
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
    std::erase_if(entries_, [&](auto& entry) {
        if (entry.second.session.hand != session.hand || entry.second.left) return false;
        unsent.push_back(std::move(entry.second));
        unsentIds.push_back(entry.first);
        return true;
    });
    // Told with the logout's notice, not as refusals.
    for (const auto id : unsentIds) tellEnded(id, false);
    for (const auto& entry : unsent) {
        ++untold.unsent[entry.kind];
        if (entry.abandon) entry.abandon();
    }
    if (std::find(ended_.begin(), ended_.end(), session) == ended_.end()) ended_.push_back(session);
    tellWaiters();
    return untold;
}

std::vector<WritesOnTheirWay::Unanswered> WritesOnTheirWay::unanswered(const SessionIdentity& session) const {
    std::vector<Unanswered> out;
    for (const auto& [id, entry] : entries_) {
        if (entry.session.hand != session.hand) continue;
        out.push_back(Unanswered{entry.kind, entry.left, entry.record ? entry.record() : std::nullopt, id});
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

void WritesOnTheirWay::setLateTeller(std::function<void(WriteKind)> tell) { lateTeller_ = std::move(tell); }

}  // namespace kestrova
