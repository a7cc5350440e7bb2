#include "app/core/WritesOnTheirWay.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

#include "app/core/AppEnvironment.h"
#include "app/core/RefusalNotice.h"
#include "app/core/SessionManager.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/UserDefaults.h"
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
        case WriteKind::shortlistAnswer: return "shortlist answer";
        case WriteKind::profile: return "profile write";
        case WriteKind::jobAlert: return "job alert";
        case WriteKind::accountDeletion: return "account deletion";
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

// The refusals kept for a student whose session ended before they landed: the notices' keys, in
// the app group's defaults, under her user id alone (no name, no address, no token).
constexpr std::string_view kKeptPrefix = "refusalsKeptFor.";

std::shared_ptr<foundation::UserDefaults> keptStore() {
    const auto& env = AppEnvironment::current();
    if (!env.sessionManager.isSet()) return nullptr;
    return env.sessionManager->sharedUserDefaults;
}

std::string keptKey(const foundation::UUID& userId) { return std::string(kKeptPrefix) + userId.uuidString(); }

// The keys kept, one a line.
std::vector<std::string> keptNotices(const std::string& text) {
    std::vector<std::string> notices;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        if (end > start) notices.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return notices;
}

void keepFor(const foundation::UUID& userId, const std::string& notice) {
    const auto store = keptStore();
    if (!store) return;
    const auto key = keptKey(userId);
    std::string kept = store->string(key).value_or(std::string());
    // One notice per kind: a second refusal of the same kind adds nothing to tell.
    const auto notices = keptNotices(kept);
    if (std::find(notices.begin(), notices.end(), notice) != notices.end()) return;
    kept += notice + "\n";
    store->set(foundation::PropertyList(kept), key);
}

}  // namespace

WritesOnTheirWay::Telling WritesOnTheirWay::Telling::byScreen(std::string notice, std::string source, std::string what,
                                                              std::weak_ptr<const void> screen) {
    return Telling{std::move(notice), std::move(source), std::move(what),
                   [screen = std::move(screen)] { return !screen.expired(); }};
}

WritesOnTheirWay& WritesOnTheirWay::shared() {
    static WritesOnTheirWay writes;
    return writes;
}

const char* WritesOnTheirWay::notSentKey(WriteKind kind) {
    switch (kind) {
        case WriteKind::jobAction: return "job_actions_not_sent_message";
        case WriteKind::listSave: return "profile_lists_not_sent_message";
        case WriteKind::application: return "application_not_sent_message";
        case WriteKind::shortlistAnswer: return "shortlist_answer_not_sent_message";
        case WriteKind::profile: return "profile_changes_not_sent_message";
        case WriteKind::change:
        case WriteKind::signUp:
        case WriteKind::jobAlert:
        case WriteKind::accountDeletion: break;
    }
    return "changes_not_sent_message";
}

const char* WritesOnTheirWay::refusedKey(WriteKind kind) {
    switch (kind) {
        case WriteKind::jobAction: return "job_actions_refused_message";
        case WriteKind::listSave: return "profile_lists_refused_message";
        case WriteKind::application: return "application_refused_after_logout_message";
        case WriteKind::shortlistAnswer: return "shortlist_answer_refused_after_logout_message";
        case WriteKind::profile: return "profile_changes_refused_after_logout_message";
        case WriteKind::change:
        case WriteKind::signUp:
        case WriteKind::jobAlert:
        case WriteKind::accountDeletion: break;
    }
    return "changes_refused_after_logout_message";
}

const char* WritesOnTheirWay::refusedSignedInKey(WriteKind kind) {
    switch (kind) {
        case WriteKind::jobAction: return "job_actions_refused_signed_in_message";
        case WriteKind::listSave: return "profile_lists_refused_signed_in_message";
        case WriteKind::application: return "application_refused_signed_in_message";
        case WriteKind::shortlistAnswer: return "shortlist_answer_refused_signed_in_message";
        case WriteKind::profile: return "profile_changes_refused_signed_in_message";
        case WriteKind::jobAlert: return "refused_job_alerts_message";
        case WriteKind::accountDeletion: return "refused_account_deletion_message";
        case WriteKind::change:
        case WriteKind::signUp: break;
    }
    return "changes_refused_signed_in_message";
}

const char* WritesOnTheirWay::maybeNotSavedKey(WriteKind kind, bool readMade) {
    switch (kind) {
        case WriteKind::jobAction:
            return readMade ? "job_actions_may_not_be_saved_after_read_message" : "job_actions_may_not_be_saved_message";
        case WriteKind::listSave:
            return readMade ? "profile_lists_may_not_be_saved_after_read_message" : "profile_lists_may_not_be_saved_message";
        case WriteKind::application:
            return readMade ? "application_may_not_be_sent_after_read_message" : "application_may_not_be_sent_message";
        case WriteKind::shortlistAnswer:
            return readMade ? "shortlist_answer_may_not_be_sent_after_read_message" : "shortlist_answer_may_not_be_sent_message";
        case WriteKind::profile:
            return readMade ? "profile_changes_may_not_be_saved_after_read_message" : "profile_changes_may_not_be_saved_message";
        case WriteKind::jobAlert:
            return readMade ? "job_alert_may_not_be_saved_after_read_message" : "job_alert_may_not_be_saved_message";
        case WriteKind::accountDeletion:
            return readMade ? "account_deletion_may_not_be_done_after_read_message" : "account_deletion_may_not_be_done_message";
        // Made signed out: what a lost answer leaves is an account that may exist.
        case WriteKind::signUp: return "signup_account_may_be_created_message";
        case WriteKind::change: break;
    }
    return readMade ? "changes_may_not_be_saved_after_read_message" : maybeNotSavedKey();
}

const char* WritesOnTheirWay::maybeNotSavedKey() { return "changes_may_not_be_saved_message"; }

namespace {
// A list save names the list it was, languages or criteria, as its kept record says.
const char* maybeNotSavedKeyOf(WriteKind kind, const std::function<std::optional<KeptRecord>()>& record, bool readMade) {
    if (kind == WriteKind::listSave && record) {
        if (const auto kept = record()) {
            if (kept->kind == KeptRecord::Kind::languages)
                return readMade ? "profile_languages_may_not_be_saved_after_read_message"
                                : "profile_languages_may_not_be_saved_message";
            if (kept->kind == KeptRecord::Kind::searchCriteria)
                return readMade ? "profile_criteria_may_not_be_saved_after_read_message"
                                : "profile_criteria_may_not_be_saved_message";
        }
    }
    return WritesOnTheirWay::maybeNotSavedKey(kind, readMade);
}
}  // namespace

const char* WritesOnTheirWay::notMadeKey(WriteKind kind) {
    switch (kind) {
        case WriteKind::jobAction: return "job_actions_not_made_message";
        case WriteKind::listSave: return "profile_lists_not_made_message";
        case WriteKind::shortlistAnswer: return "shortlist_answer_not_made_message";
        case WriteKind::profile: return "profile_changes_not_made_message";
        case WriteKind::jobAlert: return "job_alert_not_made_message";
        case WriteKind::application:
        case WriteKind::signUp:
        case WriteKind::accountDeletion:
        case WriteKind::change: break;
    }
    return "changes_not_made_message";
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

void WritesOnTheirWay::tellRefused(const Telling& telling, const SessionIdentity& session) {
    if (telling.notice.empty() || !isCurrentSession(session)) return;
    // Under a question nothing may cover (the expired session's), the screen's own telling is hidden
    // and goes with its screen: the notice waits for the answer, whichever screen made the write.
    if (telling.screenIsUp && telling.screenIsUp() && !aQuestionNothingCoversIsUp()) return;
    if (watched_.contains(handOf(session))) return;
    const auto& env = AppEnvironment::current();
    if (env.monitoring.isSet() && env.monitoring->logger.isEnabled(logging::Level::error)) {
        logging::labelled(env.monitoring->logger, telling.source).error(telling.what + " refused after its screen was left");
    }
    showNotice(telling.notice, telling.source);
}

void WritesOnTheirWay::showNotice(const std::string& notice, const std::string& source) {
    if (noticeTeller_) {
        noticeTeller_(notice);
    } else {
        showNoticeWhereSheIs(notice, source);
    }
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
    // A read-back settles it: this is the answer that was lost.
    if (found->second.readingBack) return;
    const Entry entry = std::move(found->second);
    entries_.erase(found);
    if (!refused) noteLast(id, entry, true);
    // Answered: the server took it, and a change made again since her tap counts its rounds anew.
    if (!refused && !entry.thing.empty() && isCurrentSession(entry.session)) rounds_.erase(entry.thing);
    if (!refused && !entry.thing.empty()) {
        auto& latest = answeredOnThing_[entry.thing];
        if (latest.first != handOf(entry.session) || latest.second < id) latest = {handOf(entry.session), id};
    }
    tellEnded(id, refused);
    if (refused) tellRefusal(entry);
    tellWaiters();
    releaseTurns();
}

void WritesOnTheirWay::tellRefusal(const Entry& entry) {
    if (const auto watched = watched_.find(handOf(entry.session)); watched != watched_.end()) {
        ++watched->second.refused[entry.kind];
        return;
    }
    if (std::find(ended_.begin(), ended_.end(), entry.session) != ended_.end()) {
        // Her session is over: told now only when she is the one signed in again. While nobody is
        // signed in, the sign-in in front of the screen may be the next student's; kept for her.
        const auto now = currentSession();
        log(logging::Level::error, "Write refused after its session ended", entry.kind);
        // Told to her signed in (now, or at her next sign-in): she checks it, she need not sign in.
        if (now.userId && now.userId == entry.session.userId) {
            if (lateTeller_) {
                lateTeller_(entry.kind);
            } else {
                showNotice(refusedSignedInKey(entry.kind), "WritesOnTheirWay");
            }
        } else if (entry.session.userId) {
            keepFor(*entry.session.userId, refusedSignedInKey(entry.kind));
        } else if (!now.userId) {
            // Made while nobody was signed in, on this device: told there, as nobody's in particular.
            showNotice(refusedKey(entry.kind), "WritesOnTheirWay");
        }
        return;
    }
    if (!entry.session.userId && !isCurrentSession(entry.session)) {
        // Made signed out, and a sign-in took the session since: its screen heard nothing. Such a
        // write is made on the way into an account (a sign-up, its confirmation, its e-mail), for
        // the student who then signs in, so it is hers wherever she is; a logout waiting for her
        // writes tells it with them over the sign-in.
        log(logging::Level::error, "Write made signed out refused after a sign-in", entry.kind);
        if (const auto watching = watched_.find(handOf(currentSession())); watching != watched_.end()) {
            ++watching->second.refused[entry.kind];
        } else if (lateTeller_) {
            lateTeller_(entry.kind);
        } else {
            showNotice(refusedSignedInKey(entry.kind), "WritesOnTheirWay");
        }
        return;
    }
    // Her session goes on: told by the screen that made it while it is up, else here.
    tellRefused(entry.telling, entry.session);
}

void WritesOnTheirWay::unknownOutcome(Id id, std::function<void(ReadShows)> settled) {
    const auto found = entries_.find(id);
    if (found == entries_.end() || found->second.readingBack) return;
    found->second.left = true;
    found->second.abandon = nullptr;
    auto readBack = found->second.readBack;
    if (!readBack) {
        log(logging::Level::notice, "Write's answer lost, with no way to read it back", found->second.kind);
        settleReadBack(id, ReadShows::unknown, settled);
        return;
    }
    found->second.readingBack = true;
    log(logging::Level::notice, "Write's answer lost: reading back what the server holds", found->second.kind);
    // Heard once: a read-back that answers twice settles it by its first answer.
    auto once = std::make_shared<bool>(false);
    readBack([this, id, once, settled = std::move(settled)](ReadShows shows) {
        if (std::exchange(*once, true)) return;
        settleReadBack(id, shows, settled);
    });
}

void WritesOnTheirWay::settleReadBack(Id id, ReadShows shows, const std::function<void(ReadShows)>& settled) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    found->second.readingBack = false;
    // A read that does not show the write may have come before the server acted on it: it proves
    // nothing, and is never a refusal. Her notice says a read was made.
    const bool readMade = shows == ReadShows::notDone;
    if (shows == ReadShows::notDone) shows = ReadShows::unknown;
    const bool hers = isCurrentSession(found->second.session);
    // Her screens settle first, so that what is told is told over what the server holds.
    if (settled && hers) settled(shows);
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
    log(logging::Level::error, "Write's outcome unknown: no try of it was answered", found->second.kind);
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
        out.push_back(Unanswered{entry.kind, entry.left, entry.record ? entry.record() : std::nullopt, id, since});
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

void WritesOnTheirWay::setLateTeller(std::function<void(WriteKind)> tell) { lateTeller_ = std::move(tell); }

void WritesOnTheirWay::setNoticeTeller(std::function<void(const std::string&)> tell) { noticeTeller_ = std::move(tell); }

void WritesOnTheirWay::tellKeptRefusals() {
    const auto now = currentSession();
    const auto store = keptStore();
    if (!now.userId || !store) return;
    const auto kept = store->takeObject(keptKey(*now.userId));
    const auto* text = kept ? kept->get<std::string>() : nullptr;
    if (!text) return;
    for (const auto& notice : keptNotices(*text)) showNotice(notice, "WritesOnTheirWay");
}

}  // namespace kestrova
