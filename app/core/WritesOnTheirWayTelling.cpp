// The telling: what she is told of her writes, and where. Guarantees: a refusal is told once, by
// the screen that made the write while it is up (on a navigation stack or presented, covered or
// not), else where she is; a refusal or an unknown
// outcome of a session that ended is told to that student alone (now when she is signed in again,
// else kept under her user id for her next sign-in), never on a screen the next student may use;
// what a logout waits for is gathered for its notice; kept notices fold by kind; a list save's
// notices name the list she changed, her languages or her criteria.
#include "app/core/WritesOnTheirWay.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/core/AppEnvironment.h"
#include "app/core/RefusalNotice.h"
#include "app/core/SessionManager.h"
#include "app/core/WritesOnTheirWayDetail.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/logging/Labelled.h"
#include "platform/views/Host.h"

namespace kestrova {

namespace writes_detail {

namespace {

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

}  // namespace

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

std::optional<KeptRecord::Kind> listOf(WriteKind kind, const std::function<std::optional<KeptRecord>()>& record) {
    if (kind != WriteKind::listSave || !record) return std::nullopt;
    const auto kept = record();
    if (!kept || (kept->kind != KeptRecord::Kind::languages && kept->kind != KeptRecord::Kind::searchCriteria)) return std::nullopt;
    return kept->kind;
}

namespace {

// A list save's key names the list: "profile_lists_…" is said of her languages or her criteria.
const char* naming(const char* key, WriteKind kind, std::optional<KeptRecord::Kind> list) {
    if (kind != WriteKind::listSave || !list) return key;
    static const std::map<std::string_view, std::pair<const char*, const char*>> lists{
        {"profile_lists_not_sent_message", {"profile_languages_not_sent_message", "profile_criteria_not_sent_message"}},
        {"profile_lists_refused_message", {"profile_languages_refused_message", "profile_criteria_refused_message"}},
        {"profile_lists_refused_signed_in_message",
         {"profile_languages_refused_signed_in_message", "profile_criteria_refused_signed_in_message"}},
        {"profile_lists_not_made_message", {"profile_languages_not_made_message", "profile_criteria_not_made_message"}},
    };
    const auto found = lists.find(key);
    if (found == lists.end()) return key;
    return *list == KeptRecord::Kind::languages ? found->second.first : found->second.second;
}

// The one list they all changed; none when they changed both.
std::optional<KeptRecord::Kind> theOne(const std::set<KeptRecord::Kind>& lists) {
    if (lists.size() != 1) return std::nullopt;
    return *lists.begin();
}

}  // namespace

}  // namespace writes_detail

using namespace writes_detail;

const char* WritesOnTheirWay::notSentKey(WriteKind kind, std::optional<KeptRecord::Kind> list) {
    return naming(notSentKey(kind), kind, list);
}

const char* WritesOnTheirWay::refusedKey(WriteKind kind, std::optional<KeptRecord::Kind> list) {
    return naming(refusedKey(kind), kind, list);
}

const char* WritesOnTheirWay::refusedSignedInKey(WriteKind kind, std::optional<KeptRecord::Kind> list) {
    return naming(refusedSignedInKey(kind), kind, list);
}

const char* WritesOnTheirWay::notMadeKey(WriteKind kind, std::optional<KeptRecord::Kind> list) {
    return naming(notMadeKey(kind), kind, list);
}

const char* WritesOnTheirWay::Untold::notSentKeyOf(WriteKind kind) const { return notSentKey(kind, theOne(unsentLists)); }

const char* WritesOnTheirWay::Untold::refusedKeyOf(WriteKind kind) const { return refusedKey(kind, theOne(refusedLists)); }

WritesOnTheirWay::Telling WritesOnTheirWay::Telling::byScreen(std::string notice, std::string source, std::string what,
                                                              std::weak_ptr<const void> screen) {
    // A model outlives its screen for a while (back takes the screen away before what held the
    // model lets it go): what it shows then, nobody sees. A screen covered by another (a pushed
    // one, the in-app browser) is still up: she finds its telling when she comes back, and the
    // registry telling it as well would tell it twice. A model no view has drawn tells by itself
    // (a card's or a step's model the test or a flow holds) for as long as it lives.
    return Telling{std::move(notice), std::move(source), std::move(what), [screen = std::move(screen)] {
                       return !screen.expired() && views::Host::drawnWhere(screen) != views::Host::Drawn::gone;
                   }};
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

void WritesOnTheirWay::tellRefusal(const Entry& entry) {
    const auto list = listOf(entry.kind, entry.record);
    if (const auto watched = watched_.find(handOf(entry.session)); watched != watched_.end()) {
        ++watched->second.refused[entry.kind];
        if (list) watched->second.refusedLists.insert(*list);
        return;
    }
    if (std::find(ended_.begin(), ended_.end(), entry.session) != ended_.end()) {
        // Her session is over: told now only when she is the one signed in again. While nobody is
        // signed in, the sign-in in front of the screen may be the next student's; kept for her.
        const auto now = currentSession();
        logWrite(logging::Level::error, "Write refused after its session ended", entry.kind);
        // Told to her signed in (now, or at her next sign-in): she checks it, she need not sign in.
        if (now.userId && now.userId == entry.session.userId) {
            if (lateTeller_) {
                lateTeller_(entry.kind);
            } else {
                showNotice(refusedSignedInKey(entry.kind, list), "WritesOnTheirWay");
            }
        } else if (entry.session.userId) {
            keepFor(*entry.session.userId, refusedSignedInKey(entry.kind, list));
        } else if (!now.userId) {
            // Made while nobody was signed in, on this device: told there, as nobody's in particular.
            showNotice(refusedKey(entry.kind, list), "WritesOnTheirWay");
        }
        return;
    }
    if (!entry.session.userId && !isCurrentSession(entry.session)) {
        // Made signed out, and a sign-in took the session since: its screen heard nothing. Such a
        // write is made on the way into an account (a sign-up, its confirmation, its e-mail), for
        // the student who then signs in, so it is hers wherever she is; a logout waiting for her
        // writes tells it with them over the sign-in.
        logWrite(logging::Level::error, "Write made signed out refused after a sign-in", entry.kind);
        if (const auto watching = watched_.find(handOf(currentSession())); watching != watched_.end()) {
            ++watching->second.refused[entry.kind];
            if (list) watching->second.refusedLists.insert(*list);
        } else if (lateTeller_) {
            lateTeller_(entry.kind);
        } else {
            showNotice(refusedSignedInKey(entry.kind, list), "WritesOnTheirWay");
        }
        return;
    }
    // Her session goes on: told by the screen that made it while it is up, else here.
    tellRefused(entry.telling, entry.session);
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
