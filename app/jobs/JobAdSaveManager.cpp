#include "app/jobs/JobAdSaveManager.h"

#include <algorithm>
#include <any>
#include <atomic>
#include <utility>
#include <vector>

#include "Analytics/AnalyticsType.h"
#include "Analytics/ContentContext.h"
#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/EndedByItsRead.h"
#include "app/core/KeptRequest.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/core/StoreReviewManager.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/jobs/ApplicationData.h"
#include "app/jobs/JobAdData.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/logging/Labelled.h"
#include "monitoring/Monitoring.h"
#include "monitoring/attribution/AttributionClient.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

using SaveAction = JobAdSaveManager::Action;
using FeedbackStatus = TrackingEvent::JobFeedbackStatus;

// The job ad's facts for the signed-in student. Without a profile the match count is unknown
// and reads 0; the early-applicant fact needs no profile.
TrackingEvent::JobFeedbackData feedbackData(const JobAdModel& jobAd, const std::optional<UserProfile>& profile) {
    const auto facts = profile ? JobAdData::make(jobAd, *profile) : JobAdData{JobAdData::publishedLessThanTwoDaysAgo(jobAd), 0};
    return {jobAd.id, jobAd.companyName, facts.isEarlyApplicant, facts.matchedCriteriaCount};
}

const char* failureMessage(SaveAction::Kind kind) {
    switch (kind) {
        case SaveAction::Kind::save:
            return "Fail to save jobAd";
        case SaveAction::Kind::unsave:
            return "Fail to unsave jobAd";
        case SaveAction::Kind::dismiss:
            break;
    }
    return "Fail to delete jobAd";
}

ContentContext contentContextOf(const JobAdModel& jobAd, const std::optional<UserProfile>& profile) {
    return {ContentContext::Content::jobOffer(jobAd.id), ContentContext::Owner::company(jobAd.companyId),
            profile ? std::optional(profile->school.uuid) : std::nullopt, !jobAd.privateOffer};
}

}  // namespace

TrackingEvent::RecoData jobAdRecoData(const JobAdModel& jobAd) {
    if (!jobAd.feedboxReco) return {};
    return {jobAd.feedboxReco->hasFallback, jobAd.feedboxReco->recoVersion, jobAd.feedboxReco->testGroup};
}

bool JobAdSaveManager::ActionResult::isSaved() const {
    if (savedAfter) return *savedAfter;
    switch (action.kind()) {
        case Action::Kind::save: return kind == Kind::success;
        case Action::Kind::unsave: return kind == Kind::failure;
        // A dismissed ad was not necessarily saved (a feed card never was): its failure gives back
        // the state the caller passed.
        case Action::Kind::dismiss: return kind == Kind::success ? false : jobAd.isSaved;
    }
    return false;
}

// An action made by the student: what its analytics need was read when it was made, its session's
// hand with it, so that an action left waiting by a logout never leaves for the next student.
struct JobAdSaveManager::Queued {
    enum class Stage { reserved, released, sent, ended };
    Action action;
    JobAdModel jobAd;
    TrackingEvent::JobFeedbackData feedback;
    TrackingEvent::RecoData reco;
    ContentContext content;
    SessionIdentity session;
    Stage stage = Stage::reserved;
    // Its entry in the registry of her writes, and how its failure is told.
    WritesOnTheirWay::Id entry = 0;
    WritesOnTheirWay::Telling telling{};
    // Taken from its screen's hands before the session ended (`sendPending`, `abandon`): the
    // screen's own `perform` later has nothing left to do.
    bool takenFromScreen = false;
    // Made in the run before this one and kept by its end (`carry`): its analytics went with that
    // run, and its outcome is not announced before it is known.
    bool carried = false;
    // Carried with its answer lost: the ad is read before it is sent again.
    bool readFirst = false;
    // No try was answered and no read showed it carried out yet: until one does, or a later action
    // of the ad tells where it stands, the ad is as she asked.
    bool unknown = false;
    // A read a screen of the ad asked for (readAgainIfUnknown) is on its way.
    bool reading = false;
};

namespace {

// The ad as a thing of the registry of her writes: its saves, unsaves and dismisses.
std::string jobAdThing(const foundation::UUID& jobAdId) { return "jobAd:" + jobAdId.uuidString(); }

// Whether something taken in `session` is of the current one.
bool ofThisSession(const SessionIdentity& session) { return isCurrentSession(session); }

// What the program's end keeps of an action for the next launch: the action's name and the ad's id.
KeptRecord carriedRecord(const SaveAction& action, const foundation::UUID& jobAdId);

// The saved state an action asks for.
bool asksSaved(const SaveAction& action) { return action.kind() == SaveAction::Kind::save; }

// The state a read of the ad shows once the server has carried the action out.
Status statusAsked(const SaveAction& action) { return asksSaved(action) ? Status::saved : Status::dismissed; }

// What the server held before the first action of the ad, as far as the action tells: a save is
// made of an unsaved ad and an unsave of a saved one; a dismiss leaves the ad as the caller had it.
bool savedBefore(const SaveAction& action, const JobAdModel& jobAd) {
    switch (action.kind()) {
        case SaveAction::Kind::save: return false;
        case SaveAction::Kind::unsave: return true;
        case SaveAction::Kind::dismiss: break;
    }
    return jobAd.isSaved;
}

void logDropped() {
    const auto& env = AppEnvironment::current();
    if (!env.monitoring.isSet() || !env.monitoring->logger.isEnabled(logging::Level::notice)) return;
    logging::labelled(env.monitoring->logger, "JobAdSaveManager")
        .notice("Job ad action dropped: the session changed hands since it was made");
}

const char* actionName(SaveAction::Kind kind) {
    switch (kind) {
        case SaveAction::Kind::save: return "save";
        case SaveAction::Kind::unsave: return "unsave";
        case SaveAction::Kind::dismiss: break;
    }
    return "dismiss";
}

void logUnsent(const SaveAction& action, const foundation::UUID& jobAdId) {
    const auto& env = AppEnvironment::current();
    if (!env.monitoring.isSet() || !env.monitoring->logger.isEnabled(logging::Level::warning)) return;
    logging::labelled(env.monitoring->logger, "JobAdSaveManager")
        .warning("Job ad action not sent: the session ended before it could leave",
                 {{"job id", jobAdId.uuidString()}, {"action", actionName(action.kind())}});
}

void track(const SaveAction& action, const TrackingEvent::JobFeedbackData& feedback, const TrackingEvent::RecoData& reco,
           const ContentContext& content, FeedbackStatus status) {
    const auto& analytics = AppEnvironment::current().analytics;
    switch (action.kind()) {
        case SaveAction::Kind::save:
            analytics->track(TrackingEvent::jobSaved(status, feedback, *action.context(), reco, content));
            break;
        case SaveAction::Kind::unsave:
            analytics->track(TrackingEvent::jobUnsaved(status, feedback, *action.context()));
            break;
        case SaveAction::Kind::dismiss:
            analytics->track(TrackingEvent::jobDismissed(status, feedback, reco, content));
            break;
    }
}

KeptRecord carriedRecord(const SaveAction& action, const foundation::UUID& jobAdId) {
    return KeptRecord{KeptRecord::Kind::jobAdAction, {{"action", actionName(action.kind())}, {"jobAdId", jobAdId.uuidString()}}};
}

// The action a kept record makes again: its screen is gone with the run that made it.
std::optional<std::pair<SaveAction, foundation::UUID>> carriedAction(const KeptRecord& record) {
    if (record.kind != KeptRecord::Kind::jobAdAction) return std::nullopt;
    const auto name = record.field("action");
    const auto id = foundation::UUID::fromString(record.field("jobAdId").value_or(""));
    if (!name || !id) return std::nullopt;
    const auto details = TrackingEvent::JobScreenContext::of(TrackingEvent::JobScreenContext::Case::jobAd);
    if (*name == actionName(SaveAction::Kind::save)) return std::pair{SaveAction::save(details), *id};
    if (*name == actionName(SaveAction::Kind::unsave)) return std::pair{SaveAction::unsave(details), *id};
    if (*name == actionName(SaveAction::Kind::dismiss)) return std::pair{SaveAction::dismiss(), *id};
    return std::nullopt;
}

// An ad of which a kept action knows the id only: what the screens show of it comes from their own
// reads, never from this.
JobAdModel adKnownByItsIdOnly(const foundation::UUID& id) {
    return JobAdModel{.id = id, .companyName = {}, .contractType = {},
                      .firstActivatedAt = ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(0)),
                      .locationInfo = {}, .offerUrl = std::nullopt, .title = {}, .workExperience = {},
                      .contractDuration = std::nullopt, .positionCategory = std::nullopt, .startDate = std::nullopt,
                      .employmentType = std::nullopt, .companyUrl = std::nullopt, .companyBusinessType = std::nullopt,
                      .companyLogo = std::nullopt, .companyId = std::nullopt, .matchedCriteria = {},
                      .qzWebsiteOfferUrl = std::nullopt, .description = std::nullopt, .locationObjects = {},
                      .stateUpdateTime = std::nullopt, .remoteType = std::nullopt, .feedboxReco = std::nullopt};
}

// Whether `jobAd` is one a kept action knew by its id only, not yet read.
bool knownByItsIdOnly(const JobAdModel& jobAd) { return jobAd.title.empty() && jobAd.companyName.empty(); }

// Whether the ad as read holds what the action asked for: saved, not saved, dismissed.
bool holdsWhatItAsked(const SaveAction& action, Status status) {
    switch (action.kind()) {
        case SaveAction::Kind::save: return status == Status::saved;
        case SaveAction::Kind::unsave: return status != Status::saved;
        case SaveAction::Kind::dismiss: break;
    }
    return status == Status::dismissed;
}

// Whether the server holds the ad as `action` leaves it, as a read of the ad shows it.
WritesOnTheirWay::ReadBack actionHeld(const SaveAction& action, const foundation::UUID& jobAdId) {
    return [action, jobAdId](std::function<void(WritesOnTheirWay::ReadShows)> shows) {
        auto holds = std::make_shared<std::optional<bool>>();
        keepUntilDone(
            AppEnvironment::current().services->jobs.jobDetails(jobAdId),
            [action, holds](const JobAdModel& read) { *holds = holdsWhatItAsked(action, read.status); },
            [holds, shows](bool) {
                using ReadShows = WritesOnTheirWay::ReadShows;
                shows(!*holds ? ReadShows::unknown : **holds ? ReadShows::done : ReadShows::notDone);
            },
            KeptAs::read());
    };
}

JobService::Publisher<reactive::Unit> serverRequest(const SaveAction& action, const foundation::UUID& jobAdId,
                                                    bool tracked = true) {
    const auto& env = AppEnvironment::current();
    if (action.kind() == SaveAction::Kind::save) {
        if (tracked && env.attributionClient->trackEvent) env.attributionClient->trackEvent(AttributionClient::Event::jobAdSaved);
        return env.services->jobs.saveJob(jobAdId);
    }
    return env.services->jobs.dismissJob(jobAdId);
}

void succeeded(const SaveAction& action, const TrackingEvent::JobFeedbackData& feedback, const TrackingEvent::RecoData& reco,
               const ContentContext& content) {
    track(action, feedback, reco, content, FeedbackStatus::succeed);
    if (action.kind() != SaveAction::Kind::save) return;
    if (const auto& reviews = AppEnvironment::current().storeReviewManager; reviews->didPerform) {
        reviews->didPerform(StoreReviewManager::Action::saveJob);
    }
}

void failed(const SaveAction& action, const TrackingEvent::JobFeedbackData& feedback, const TrackingEvent::RecoData& reco,
            const ContentContext& content) {
    track(action, feedback, reco, content, FeedbackStatus::failed);
    AppEnvironment::current().monitoring->logger.error(failureMessage(action.kind()));
}

}  // namespace

JobAdSaveManager::JobAdSaveManager()
    : actionResult(actionResultSubject.removeDuplicates()), answered(answeredSubject.eraseToAnyPublisher()) {
    // Whichever screen sent it (and whether it is still up), an accepted application is the
    // flow's to remember: job details opened later show it applied.
    applications_ = foundation::NotificationCenter::defaultCenter()
                        .publisher(kDidApplyJobNotification)
                        .sink([this](const foundation::Notification& notification) {
                            const auto jobId = appliedJobId(notification);
                            if (!jobId) return;
                            const auto& date = AppEnvironment::current().date;
                            applied_.insert_or_assign(*jobId, date.isSet() ? date() : foundation::Date::now());
                        });
}

JobAdSaveManager::~JobAdSaveManager() = default;

reactive::AnyCancellable JobAdSaveManager::action(const Action& action, const JobAdModel& jobAd) {
    return start(action, jobAd);
}

JobAdSaveManager::Ticket& JobAdSaveManager::Ticket::operator=(Ticket&& other) noexcept {
    if (this != &other) {
        giveUp();
        manager_ = std::move(other.manager_);
        queued_ = std::move(other.queued_);
    }
    return *this;
}

JobAdSaveManager::Ticket::~Ticket() { giveUp(); }

void JobAdSaveManager::Ticket::giveUp() {
    auto queued = std::exchange(queued_, nullptr);
    if (!queued) return;
    if (auto manager = manager_.lock()) manager->giveUp(queued);
}

std::vector<std::shared_ptr<JobAdSaveManager::Queued>> JobAdSaveManager::actionsOn(const foundation::UUID& jobAdId) const {
    std::vector<std::shared_ptr<Queued>> on;
    for (const auto& [entry, queued] : actions_) {
        if (queued->jobAd.id == jobAdId && ofThisSession(queued->session)) on.push_back(queued);
    }
    return on;
}

bool JobAdSaveManager::actionPending(const foundation::UUID& jobAdId) const {
    const auto on = actionsOn(jobAdId);
    return std::any_of(on.begin(), on.end(), [](const auto& queued) { return queued->stage != Queued::Stage::ended; });
}

std::shared_ptr<JobAdSaveManager::Queued> JobAdSaveManager::unknownOn(const foundation::UUID& jobAdId) const {
    const auto on = actionsOn(jobAdId);
    const auto last = std::find_if(on.rbegin(), on.rend(), [](const auto& queued) { return queued->unknown; });
    return last != on.rend() ? *last : nullptr;
}

JobAdSaveManager::Ticket JobAdSaveManager::reserve(const Action& action, const JobAdModel& jobAd) {
    const auto profile = signedInProfile();
    auto queued = std::make_shared<Queued>(Queued{action, jobAd, feedbackData(jobAd, profile), jobAdRecoData(jobAd),
                                                  contentContextOf(jobAd, profile), currentSession()});
    auto& writes = WritesOnTheirWay::shared();
    const auto thing = jobAdThing(jobAd.id);
    // Nothing of the server known of the ad yet in this session: it holds what the card she acts on
    // showed, until an answer or a read says otherwise.
    if (!writes.serverState<AdState>(thing)) {
        writes.serverShows(thing, AdState{savedBefore(action, jobAd), jobAd, false});
    }
    std::weak_ptr<JobAdSaveManager> weak = weak_from_this();
    std::weak_ptr<Queued> weakQueued = queued;
    // Told by a screen that tells such failures while one is up, else where she is.
    const char* notice = action.kind() == Action::Kind::save     ? "refused_job_save_message"
                         : action.kind() == Action::Kind::unsave ? "refused_job_unsave_message"
                                                                 : "refused_job_dismiss_message";
    queued->telling = WritesOnTheirWay::Telling{notice, "JobAdSaveManager", "Job ad action",
                                                [weak, failure = ActionResult::failure(action, jobAd)] {
                                                    const auto self = weak.lock();
                                                    return self && self->isToldByAScreen(failure);
                                                }};
    queued->entry = writes.made(WriteKind::jobAction, queued->session, queued->telling, [weak, weakQueued] {
        auto self = weak.lock();
        auto abandoned = weakQueued.lock();
        if (self && abandoned) self->abandon(abandoned);
    });
    writes.keepAtTheEnd(queued->entry, [action, id = jobAd.id] { return std::optional(carriedRecord(action, id)); });
    writes.onThing(queued->entry, thing, actionHeld(action, jobAd.id));
    noteLastChange(queued);
    writes.herChange(queued->entry, AdState{asksSaved(action), jobAd});
    watchInTheRegistry(jobAd.id);
    // Held until its entry ends (answered, dropped, abandoned, settled by a read): the registry's
    // turns order it among the ad's writes.
    actions_.emplace(queued->entry, queued);
    writes.whenEnded(queued->entry, [weak, weakQueued, entry = queued->entry](bool) {
        auto self = weak.lock();
        if (!self) return;
        // One whose outcome was unknown ends as its thing settles: the owner hears how right after
        // (LastChange::settled), and settles it there.
        const auto ended = weakQueued.lock();
        if (!ended || !ended->unknown) {
            self->actions_.erase(entry);
            return;
        }
        AppEnvironment::current().scheduler->schedule([weak, entry] {
            if (auto later = weak.lock()) later->actions_.erase(entry);
        });
    });
    return Ticket(weak_from_this(), std::move(queued));
}

void JobAdSaveManager::perform(const Action& action, const JobAdModel& jobAd) { perform(reserve(action, jobAd)); }

std::optional<WritesOnTheirWay::Id> JobAdSaveManager::carry(const KeptRecord& record, bool answerLost) {
    const auto made = carriedAction(record);
    if (!made) return std::nullopt;
    // The run that sent it may have left a try the server is still to act on.
    WritesOnTheirWay::shared().mayLandLate(jobAdThing(made->second), currentSession(), AppEnvironment::current().scheduler->now());
    return makeAgain(made->first, adKnownByItsIdOnly(made->second), answerLost);
}

std::optional<WritesOnTheirWay::Id> JobAdSaveManager::makeAgain(const Action& action, const JobAdModel& jobAd, bool answerLost) {
    auto ticket = reserve(action, jobAd);
    ticket.queued_->carried = true;
    ticket.queued_->readFirst = answerLost;
    const auto entry = ticket.queued_->entry;
    // No screen made it in this run: the carry-over tells its refusals, once for the launch.
    WritesOnTheirWay::shared().untold(entry);
    perform(std::move(ticket));
    return entry;
}

KeptRecord JobAdSaveManager::keptRecord(const Action& action, const foundation::UUID& jobAdId) {
    return carriedRecord(action, jobAdId);
}

void JobAdSaveManager::perform(Ticket ticket) {
    const auto queued = std::exchange(ticket.queued_, nullptr);
    if (!queued || queued->takenFromScreen) return;
    // Its place is gone when the session changed hands since the student made it, or its entry
    // ended with that session.
    if (queued->stage != Queued::Stage::reserved || !ofThisSession(queued->session) || !actions_.contains(queued->entry)) {
        if (queued->stage == Queued::Stage::reserved) WritesOnTheirWay::shared().dropped(queued->entry);
        queued->stage = Queued::Stage::ended;
        logDropped();
        return;
    }
    release(queued);
    send(queued);
}

void JobAdSaveManager::release(const std::shared_ptr<Queued>& queued) {
    queued->stage = Queued::Stage::released;
    // An action the student has since followed with another on the same ad is not where the ad
    // stands: the later one tells the screens. A carried one has no screen: the screens made since
    // the launch show it as she made it (`savedState`) until its answer.
    if (!WritesOnTheirWay::shared().madeSince(queued->entry) && !queued->carried) {
        actionResultSubject.send(ActionResult::success(queued->action, queued->jobAd));
    }
    viewChanged.send(queued->jobAd.id);
}

void JobAdSaveManager::sendPending() {
    std::vector<std::shared_ptr<Queued>> held;
    for (const auto& [entry, queued] : actions_) {
        if (queued->stage == Queued::Stage::reserved && ofThisSession(queued->session)) held.push_back(queued);
    }
    // All are taken before any success is announced: a screen that lets a row go on the result
    // gives its tickets up, which must find them let go already.
    for (const auto& queued : held) queued->takenFromScreen = true;
    for (const auto& queued : held) {
        if (queued->stage == Queued::Stage::reserved && actions_.contains(queued->entry)) release(queued);
    }
    // Each leaves in its turn among its ad's writes.
    for (const auto& queued : held) {
        if (queued->stage == Queued::Stage::released) send(queued);
    }
}

void JobAdSaveManager::abandon(const std::shared_ptr<Queued>& queued) {
    // The registry abandons only a write that has not left: one let go may still wait for its turn.
    if (queued->stage == Queued::Stage::ended) return;
    queued->stage = Queued::Stage::ended;
    queued->takenFromScreen = true;
    logUnsent(queued->action, queued->jobAd.id);
}

void JobAdSaveManager::giveUp(const std::shared_ptr<Queued>& queued) {
    if (queued->stage != Queued::Stage::reserved || queued->takenFromScreen) return;
    queued->stage = Queued::Stage::ended;
    // Its place among the ad's writes goes with its entry: the later ones leave without it.
    WritesOnTheirWay::shared().dropped(queued->entry);
}

bool JobAdSaveManager::hasActionOnItsWay(const foundation::UUID& jobAdId) const { return actionPending(jobAdId); }

std::optional<bool> JobAdSaveManager::savedState(const foundation::UUID& jobAdId) const {
    // While unsettled, her last action (an unknown outcome counting as she made it: the server may
    // still carry it out); once settled, what the server showed.
    const auto state = adState(jobAdId);
    if (!state) return std::nullopt;
    return state->saved;
}

void JobAdSaveManager::showCarried(const KeptRecord& record) {
    const auto made = carriedAction(record);
    if (!made) return;
    // The registry holds her carried change as its last (LastChange::state); the card of it is read.
    watchInTheRegistry(made->second);
    readCarriedAd(made->second);
    viewChanged.send(made->second);
}

void JobAdSaveManager::readCarriedAd(const foundation::UUID& jobAdId) {
    std::weak_ptr<JobAdSaveManager> weak = weak_from_this();
    keepUntilDone(
        AppEnvironment::current().services->jobs.jobDetails(jobAdId),
        [weak, jobAdId, session = currentSession()](const JobAdModel& read) {
            auto self = weak.lock();
            if (!self || !ofThisSession(session)) return;
            auto& writes = WritesOnTheirWay::shared();
            const auto thing = jobAdThing(jobAdId);
            // Her action's state stays hers: the read only gives it its card.
            if (const auto last = writes.herLast<AdState>(thing); last && knownByItsIdOnly(last->ad)) {
                auto ad = read;
                ad.isSaved = !last->saved;
                writes.herLastIs(thing, AdState{last->saved, ad, last->serverSaid});
            }
            for (const auto& queued : self->actionsOn(jobAdId)) {
                if (!knownByItsIdOnly(queued->jobAd)) continue;
                const bool wasSaved = queued->jobAd.isSaved;
                queued->jobAd = read;
                queued->jobAd.isSaved = wasSaved;
                writes.herChange(queued->entry, AdState{asksSaved(queued->action), queued->jobAd});
            }
            self->viewChanged.send(jobAdId);
        },
        [](bool) {}, KeptAs::read());
}

bool JobAdSaveManager::leftOutOfSavedList(const foundation::UUID& jobAdId) const {
    const auto shown = view(jobAdId);
    if (!shown || shown->saved) return false;
    // An unsave of hers on its way (its outcome still unknown included) is shown by every screen,
    // the list too.
    if (shown->onItsWay) {
        if (const auto hers = WritesOnTheirWay::shared().herLast<AdState>(jobAdThing(jobAdId))) return !hers->saved;
    }
    // Only the server's own word takes a row away: a refusal proves nothing about what the server
    // lists.
    const auto state = adState(jobAdId);
    return state && state->serverSaid;
}

bool JobAdSaveManager::hasUnknownOutcome(const foundation::UUID& jobAdId) const {
    return WritesOnTheirWay::shared().outcomeUnknown(jobAdThing(jobAdId));
}

bool JobAdSaveManager::isReadingAgain(const foundation::UUID& jobAdId) const {
    const auto on = actionsOn(jobAdId);
    return std::any_of(on.begin(), on.end(), [](const auto& queued) { return queued->reading; });
}

void JobAdSaveManager::readAgainIfUnknown(const foundation::UUID& jobAdId) {
    // A screen of the ad appeared: a read of it that found no answer is made again.
    WritesOnTheirWay::shared().readAgain(jobAdThing(jobAdId));
    const auto queued = unknownOn(jobAdId);
    // An action on its way will tell by its own answer; a read already asked for will tell.
    if (!queued || queued->reading || actionPending(jobAdId)) return;
    queued->reading = true;
    std::weak_ptr<JobAdSaveManager> weak = weak_from_this();
    keepUntilDone(
        AppEnvironment::current().services->jobs.jobDetails(jobAdId),
        [weak, queued](const JobAdModel& read) {
            if (auto self = weak.lock()) self->readShows(queued, read.status == statusAsked(queued->action));
        },
        // A failed read leaves the outcome unknown, to be read at the next appearance.
        [queued](bool) { queued->reading = false; },
        KeptAs::read());
}

void JobAdSaveManager::readAgainAllUnknown() {
    std::vector<foundation::UUID> unknown;
    for (const auto& [entry, queued] : actions_) {
        if (queued->unknown && ofThisSession(queued->session)) unknown.push_back(queued->jobAd.id);
    }
    for (const auto& jobAdId : unknown) readAgainIfUnknown(jobAdId);
}

void JobAdSaveManager::readShows(const std::shared_ptr<Queued>& queued, bool carriedOut) {
    // A later action of hers on the ad, on its way or accepted since, is where the ad stands.
    if (!queued->unknown || !ofThisSession(queued->session) || !actions_.contains(queued->entry) ||
        WritesOnTheirWay::shared().madeSince(queued->entry)) {
        return;
    }
    // A read that does not show what she asked may have come before the server acted on it: no
    // refusal. The outcome stays unknown (kept by a quit, read again at the next appearance).
    if (!carriedOut) return;
    queued->unknown = false;
    // Its entry in the registry stayed open until now; it ends once the screens heard the read,
    // and the registry then holds it as the server's.
    auto& writes = WritesOnTheirWay::shared();
    {
        if (!queued->carried) succeeded(queued->action, queued->feedback, queued->reco, queued->content);
        // The screens show it as she asked already (a carried one: from now on, as when it lands);
        // the lists that follow the server reload.
        writes.serverShows(jobAdThing(queued->jobAd.id), AdState{asksSaved(queued->action), queued->jobAd});
        if (queued->carried) actionResultSubject.send(ActionResult::success(queued->action, queued->jobAd));
        answeredSubject.send(ActionResult::success(queued->action, queued->jobAd));
        writes.answered(queued->entry, false);
    }
    viewChanged.send(queued->jobAd.id);
}

void JobAdSaveManager::settleAtServerState(const foundation::UUID& jobAdId, bool serverSaved) {
    const auto queued = unknownOn(jobAdId);
    if (!queued || actionPending(jobAdId)) return;
    queued->unknown = false;
    WritesOnTheirWay::shared().serverShows(jobAdThing(jobAdId), AdState{serverSaved, queued->jobAd});
    if (asksSaved(queued->action) == serverSaved) {
        // The screens show it as she asked already (a carried one: from now on); the lists that
        // follow the server reload.
        const auto result = ActionResult::success(queued->action, queued->jobAd);
        if (queued->carried) actionResultSubject.send(result);
        answeredSubject.send(result);
        return;
    }
    auto result = ActionResult::failure(queued->action, queued->jobAd);
    if (result.isSaved() != serverSaved) result.savedAfter = serverSaved;
    actionResultSubject.send(result);
    answeredSubject.send(result);
}

void JobAdSaveManager::send(const std::shared_ptr<Queued>& queued) {
    queued->stage = Queued::Stage::sent;
    // It leaves in its turn among the ad's writes (KeptAs::on).
    if (!std::exchange(queued->readFirst, false)) {
        request(queued);
        return;
    }
    std::weak_ptr<JobAdSaveManager> weak = weak_from_this();
    WritesOnTheirWay::shared().whenItsTurn(queued->entry, [weak, queued] {
        if (auto self = weak.lock()) self->readThenSend(queued);
    });
}

void JobAdSaveManager::readThenSend(const std::shared_ptr<Queued>& queued) {
    // Its answer went with the run that sent it: what the server holds says whether it landed, and
    // one not found there is sent again. It is on its way, and kept as such by a quit, meanwhile.
    WritesOnTheirWay::shared().left(queued->entry);
    std::weak_ptr<JobAdSaveManager> weak = weak_from_this();
    auto done = std::make_shared<bool>(false);
    keepUntilDone(
        AppEnvironment::current().services->jobs.jobDetails(queued->jobAd.id),
        [queued, done](const JobAdModel& read) {
            *done = holdsWhatItAsked(queued->action, read.status);
            // Kept by its id only: the read gives her action its card.
            if (!knownByItsIdOnly(queued->jobAd) || !ofThisSession(queued->session)) return;
            const bool wasSaved = queued->jobAd.isSaved;
            queued->jobAd = read;
            queued->jobAd.isSaved = wasSaved;
            WritesOnTheirWay::shared().herChange(queued->entry, AdState{asksSaved(queued->action), queued->jobAd});
        },
        [weak, queued, done](bool) {
            auto self = weak.lock();
            if (!self) return;
            // A failed read proves nothing either way: sent again, as the action asks for a state.
            if (!*done) {
                self->request(queued);
                return;
            }
            self->landed(queued, false);
            WritesOnTheirWay::shared().answered(queued->entry, false);
            self->viewChanged.send(queued->jobAd.id);
        },
        KeptAs::read());
}

void JobAdSaveManager::request(const std::shared_ptr<Queued>& queued) {
    std::weak_ptr<JobAdSaveManager> weak = weak_from_this();
    // Whether the last try failed without a read of the ad after it (the server said nothing about
    // it), rather than with a lost answer its read-back did not find carried out. Noted where the
    // failure arrives, read where the end is delivered, on the main queue.
    auto unreadSince = std::make_shared<std::atomic<bool>>(false);
    // Whether the service's read of the ad after the last try answered, showing another state.
    auto readAnswered = std::make_shared<std::atomic<bool>>(false);
    const bool tracked = !queued->carried;
    // No try was answered: kept as unknown (she hears it may not have been saved, a logout does not
    // wait for it, a quit keeps it) until a read shows it done. When nothing read the ad since its
    // last try, it is read first, and settled by it when it shows it done; when the service's read
    // after it answered with another state, a read was made, and is passed on as one.
    auto lost = endedByItsRead(
        queued->entry,
        [weak, queued](KeptEnd settled) {
            auto self = weak.lock();
            if (self && !settled.failed) self->readShows(queued, true);
        },
        [queued, unreadSince, readAnswered]() -> WritesOnTheirWay::ReadBack {
            if (readAnswered->load()) {
                return [](const std::function<void(WritesOnTheirWay::ReadShows)>& shows) { shows(WritesOnTheirWay::ReadShows::notDone); };
            }
            if (unreadSince->load()) return actionHeld(queued->action, queued->jobAd.id);
            return nullptr;
        });
    keepUntilDone(
        serverRequest(queued->action, queued->jobAd.id, tracked).mapError([unreadSince, readAnswered](const JobServiceError& error) {
            unreadSince->store(!error.isOutcomeUnknown());
            readAnswered->store(error.isReadAnswered());
            return error;
        }),
        [queued, tracked](reactive::Unit) {
            if (tracked) succeeded(queued->action, queued->feedback, queued->reco, queued->content);
        },
        [weak, queued, tracked, endLost = std::move(lost.onEnd)](KeptEnd end) {
            const bool failure = end.failed;
            const bool unknown = failure && end.outcomeUnknown;
            // An unknown outcome is tracked once a read shows it.
            if (tracked && failure && !unknown) failed(queued->action, queued->feedback, queued->reco, queued->content);
            auto self = weak.lock();
            if (self) self->landed(queued, failure, unknown);
            if (self) self->viewChanged.send(queued->jobAd.id);
            if (unknown) endLost(end);
            // Not a refusal to tell her: one her later actions on the ad replace. An open outcome
            // keeps its telling for the read that settles it.
            if (failure && !unknown && self && WritesOnTheirWay::shared().madeSince(queued->entry)) {
                WritesOnTheirWay::shared().untold(queued->entry);
            }
        },
        // A lost answer leaves its entry open: the read that settles it ends it, and a quit before
        // that keeps it for the next launch.
        std::move(lost.as).on(jobAdThing(queued->jobAd.id), actionHeld(queued->action, queued->jobAd.id)));
}

void JobAdSaveManager::noteLastChange(const std::shared_ptr<Queued>& queued) {
    // Her last action on the ad once it ends.
    WritesOnTheirWay::shared().lastChangeIs(queued->entry, actionChange(queued->action, queued->jobAd));
}

std::optional<WritesOnTheirWay::LastChange> JobAdSaveManager::carriedChange(const KeptRecord& record) {
    const auto made = carriedAction(record);
    if (!made) return std::nullopt;
    return actionChange(made->first, adKnownByItsIdOnly(made->second));
}

WritesOnTheirWay::LastChange JobAdSaveManager::actionChange(const Action& action, const JobAdModel& jobAd) {
    std::weak_ptr<JobAdSaveManager> weak = weak_from_this();
    const auto jobAdId = jobAd.id;
    // What the last read of the ad showed: once the server's state stands, the screens take it.
    auto lastRead = std::make_shared<std::optional<Status>>();
    const auto held = [action, jobAdId, lastRead](std::function<void(WritesOnTheirWay::ReadShows)> shows) {
        keepUntilDone(
            AppEnvironment::current().services->jobs.jobDetails(jobAdId),
            [lastRead](const JobAdModel& read) { *lastRead = read.status; },
            [action, lastRead, shows](bool failed) {
                using ReadShows = WritesOnTheirWay::ReadShows;
                if (failed || !*lastRead) return shows(ReadShows::unknown);
                shows(holdsWhatItAsked(action, **lastRead) ? ReadShows::done : ReadShows::notDone);
            },
            KeptAs::read());
    };
    // Should an earlier try land after it, or none of its own be answered, the ad is read and this
    // action made again, as one carried: its answer reaches the screens and the lists, with
    // nothing announced before. A toggle's other state is the one from before it. Made again on the
    // ad as she saw it: what its outcome tells the screens is the card she acted on.
    return {held,
            [weak, action, jobAd] {
                if (auto self = weak.lock()) self->makeAgain(action, jobAd, false);
            },
            carriedRecord(action, jobAdId),
            nullptr,
            [weak, action, jobAd, lastRead](bool hers) {
                const bool serverSaved = *lastRead ? **lastRead == Status::saved : !asksSaved(action);
                if (auto self = weak.lock()) self->settledByTheRegistry(action, jobAd, hers, serverSaved);
            },
            std::make_shared<const std::any>(AdState{asksSaved(action), jobAd})};
}

void JobAdSaveManager::settledByTheRegistry(const Action& action, const JobAdModel& jobAd, bool hers, bool serverSaved) {
    const auto& jobAdId = jobAd.id;
    // An action of hers on its way since tells by its own answer.
    if (actionPending(jobAdId)) return;
    const bool saved = hers ? asksSaved(action) : serverSaved;
    auto& writes = WritesOnTheirWay::shared();
    const auto thing = jobAdThing(jobAdId);
    // The ad as she saw it, or as a launch read it since.
    auto shown = jobAd;
    if (const auto last = writes.herLast<AdState>(thing); last && knownByItsIdOnly(shown)) shown = last->ad;
    if (const auto unknown = unknownOn(jobAdId)) {
        // Its success is counted once a read showed it, as an answer would have been.
        if (hers && !unknown->carried) succeeded(unknown->action, unknown->feedback, unknown->reco, unknown->content);
        settleAtServerState(jobAdId, saved);
    } else {
        const auto before = writes.serverState<AdState>(thing);
        writes.serverShows(thing, AdState{saved, shown});
        // Known to this run's screens (she acted on it in this session) and changed elsewhere
        // since: they hear it. A carried change alone: they read the registry.
        if (before && !hers && before->saved != saved) {
            // Changed elsewhere since her answered action: the screens take the server's state, as
            // the action that leads there answered.
            const auto details = TrackingEvent::JobScreenContext::of(TrackingEvent::JobScreenContext::Case::jobAd);
            const auto result =
                ActionResult::success(saved ? Action::save(details) : Action::unsave(details), shown);
            actionResultSubject.send(result);
            answeredSubject.send(result);
        }
    }
    viewChanged.send(jobAdId);
}

void JobAdSaveManager::watchInTheRegistry(const foundation::UUID& jobAdId) {
    if (!watched_.emplace(jobAdId, true).second) return;
    std::weak_ptr<JobAdSaveManager> weak = weak_from_this();
    WritesOnTheirWay::shared().watch(jobAdThing(jobAdId), watching_, [weak, jobAdId](const WritesOnTheirWay::ThingView&) {
        if (auto self = weak.lock()) self->viewChanged.send(jobAdId);
    });
}

std::optional<JobAdSaveManager::AdView> JobAdSaveManager::view(const foundation::UUID& jobAdId) const {
    const auto state = adState(jobAdId);
    if (!state) return std::nullopt;
    // While an action of hers is on its way or unknown, the registry holds the ad unsettled.
    return AdView{state->saved, WritesOnTheirWay::shared().view(jobAdThing(jobAdId)).unsettled || isReadingAgain(jobAdId)};
}

std::optional<JobAdSaveManager::AdState> JobAdSaveManager::adState(const foundation::UUID& jobAdId) const {
    return WritesOnTheirWay::shared().state<AdState>(jobAdThing(jobAdId));
}

std::vector<JobAdModel> JobAdSaveManager::savesOnTheirWay() const {
    std::vector<JobAdModel> ads;
    // Every ad she acted on, or a launch carried, is watched.
    for (const auto& [jobAdId, watched] : watched_) {
        const auto shown = view(jobAdId);
        if (!shown || !shown->saved || !shown->onItsWay) continue;
        // The ad as the screen she saved it on had it; one known by its id only is listed once read.
        const auto state = adState(jobAdId);
        if (state && !knownByItsIdOnly(state->ad)) ads.push_back(state->ad);
    }
    return ads;
}

void JobAdSaveManager::landed(const std::shared_ptr<Queued>& queued, bool failure, bool outcomeUnknown) {
    const auto jobAdId = queued->jobAd.id;
    if (queued->stage != Queued::Stage::sent || !ofThisSession(queued->session)) return;
    queued->stage = Queued::Stage::ended;
    auto& writes = WritesOnTheirWay::shared();
    // An earlier action whose outcome is unknown, replaced by this one's: where the ad stands is
    // this one's to say, and the earlier one's entry ends with nothing to tell.
    std::vector<WritesOnTheirWay::Id> replaced;
    if (outcomeUnknown || !failure) {
        for (const auto& earlier : actionsOn(jobAdId)) {
            if (earlier == queued || earlier->entry > queued->entry || !earlier->unknown) continue;
            earlier->unknown = false;
            replaced.push_back(earlier->entry);
        }
    }
    if (outcomeUnknown) queued->unknown = true;
    for (const auto entry : replaced) writes.dropped(entry);
    // A later action of hers on the ad leaves now, in its turn: its answer tells.
    if (writes.madeSince(queued->entry)) return;
    if (outcomeUnknown) {
        // Neither success nor failure to tell: the screens keep what she asked for until a read.
        return;
    }
    // The last of the ad's actions: its outcome is where the ad ends (an earlier action's
    // unknown outcome counting as she made it); a refusal leaves what the server last showed.
    const auto unknown = unknownOn(jobAdId);
    const auto server = writes.serverState<AdState>(jobAdThing(jobAdId));
    const bool standing = unknown    ? asksSaved(unknown->action)
                          : !failure ? asksSaved(queued->action)
                          : server   ? server->saved
                                     : savedBefore(queued->action, queued->jobAd);
    auto result = failure ? ActionResult::failure(queued->action, queued->jobAd)
                          : ActionResult::success(queued->action, queued->jobAd);
    if (failure && result.isSaved() != standing) result.savedAfter = standing;
    // A carried action sent no success when it left (no screen of this run made it): its answer
    // is what the feed and the cards follow, as they follow an action of this run.
    if (failure || queued->carried) actionResultSubject.send(result);
    answeredSubject.send(result);
}

reactive::AnyCancellable JobAdSaveManager::tellsFailures(std::function<bool(const ActionResult&)> which) {
    const auto id = nextTeller_++;
    tellers_.emplace(id, std::move(which));
    std::weak_ptr<JobAdSaveManager> weak = weak_from_this();
    return reactive::AnyCancellable([weak, id] {
        if (auto self = weak.lock()) self->tellers_.erase(id);
    });
}

bool JobAdSaveManager::isToldByAScreen(const ActionResult& failure) const {
    return std::any_of(tellers_.begin(), tellers_.end(), [&](const auto& teller) { return teller.second(failure); });
}

bool JobAdSaveManager::beginApplication(const foundation::UUID& jobAdId) {
    if (isApplying(jobAdId) || applied_.contains(jobAdId)) return false;
    applying_.insert_or_assign(jobAdId, currentSession());
    applyingChanged.send(jobAdId);
    return true;
}

void JobAdSaveManager::endApplication(const foundation::UUID& jobAdId, bool failed) {
    if (failed) failedApplications_.insert_or_assign(jobAdId, currentSession());
    if (applying_.erase(jobAdId)) applyingChanged.send(jobAdId);
}

bool JobAdSaveManager::applicationFailedBefore(const foundation::UUID& jobAdId) const {
    const auto found = failedApplications_.find(jobAdId);
    return found != failedApplications_.end() && ofThisSession(found->second);
}

bool JobAdSaveManager::isApplying(const foundation::UUID& jobAdId) const {
    const auto found = applying_.find(jobAdId);
    return found != applying_.end() && ofThisSession(found->second);
}

std::optional<foundation::Date> JobAdSaveManager::applicationDate(const foundation::UUID& jobAdId) const {
    const auto found = applied_.find(jobAdId);
    if (found == applied_.end()) return std::nullopt;
    return found->second;
}

reactive::AnyCancellable JobAdSaveManager::start(const Action& action, const JobAdModel& jobAd) {
    const auto reco = jobAdRecoData(jobAd);
    const auto content = contentContextOf(jobAd, signedInProfile());
    // The profile is read a second time, as the analytics of the action were always built.
    const auto feedback = feedbackData(jobAd, signedInProfile());

    actionResultSubject.send(ActionResult::success(action, jobAd));

    const auto& env = AppEnvironment::current();
    std::weak_ptr<JobAdSaveManager> weak = weak_from_this();
    return serverRequest(action, jobAd.id)
        .receiveOn(env.scheduler)
        .sink(
            [action, jobAd, weak, feedback, reco, content](const reactive::Completion<JobServiceError>& completion) {
                if (completion.isFailure()) failed(action, feedback, reco, content);
                auto self = weak.lock();
                if (!self) return;
                const auto result =
                    completion.isFailure() ? ActionResult::failure(action, jobAd) : ActionResult::success(action, jobAd);
                if (completion.isFailure()) self->actionResultSubject.send(result);
                self->answeredSubject.send(result);
            },
            [action, feedback, reco, content](reactive::Unit) { succeeded(action, feedback, reco, content); });
}

}  // namespace kestrova
