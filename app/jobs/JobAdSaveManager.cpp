#include "app/jobs/JobAdSaveManager.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/ContentContext.h"
#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/core/StoreReviewManager.h"
#include "app/jobs/ApplicationData.h"
#include "app/jobs/JobAdData.h"
#include "platform/foundation/NotificationCenter.h"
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

ContentContext contentContext(const JobAdModel& jobAd, const std::optional<UserProfile>& profile) {
    return {ContentContext::Content::jobOffer(jobAd.id), ContentContext::Owner::company(jobAd.companyId),
            profile ? std::optional(profile->school.uuid) : std::nullopt, !jobAd.privateOffer};
}

}  // namespace

TrackingEvent::RecoData jobAdRecoData(const JobAdModel& jobAd) {
    if (!jobAd.feedboxReco) return {};
    return {jobAd.feedboxReco->hasFallback, jobAd.feedboxReco->recoVersion, jobAd.feedboxReco->testGroup};
}

bool JobAdSaveManager::ActionResult::isSaved() const {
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
    Action action;
    JobAdModel jobAd;
    TrackingEvent::JobFeedbackData feedback;
    TrackingEvent::RecoData reco;
    ContentContext content;
    std::optional<std::uint64_t> hand;
};

namespace {

std::optional<std::uint64_t> sessionHand() { return kept_detail::sentByNow().hand; }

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

JobService::Publisher<reactive::Unit> serverRequest(const SaveAction& action, const foundation::UUID& jobAdId) {
    const auto& env = AppEnvironment::current();
    if (action.kind() == SaveAction::Kind::save) {
        if (env.attributionClient->trackEvent) env.attributionClient->trackEvent(AttributionClient::Event::jobAdSaved);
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

void JobAdSaveManager::perform(const Action& action, const JobAdModel& jobAd) {
    const auto profile = signedInProfile();
    auto queued = std::make_shared<Queued>(Queued{action, jobAd, feedbackData(jobAd, profile), jobAdRecoData(jobAd),
                                                  contentContext(jobAd, profile), sessionHand()});
    actionResultSubject.send(ActionResult::success(action, jobAd));

    auto& queue = queues_[jobAd.id];
    // Actions left waiting by a session that changed hands are that session's: never sent.
    if (!queue.empty() && queue.front()->hand != queued->hand) queue.clear();
    queue.push_back(queued);
    if (queue.size() == 1) send(queued);
}

bool JobAdSaveManager::hasActionOnItsWay(const foundation::UUID& jobAdId) const {
    const auto queue = queues_.find(jobAdId);
    return queue != queues_.end() && !queue->second.empty() && queue->second.front()->hand == sessionHand();
}

void JobAdSaveManager::send(const std::shared_ptr<Queued>& queued) {
    std::weak_ptr<JobAdSaveManager> weak = weak_from_this();
    keepUntilDone(
        serverRequest(queued->action, queued->jobAd.id),
        [queued](reactive::Unit) { succeeded(queued->action, queued->feedback, queued->reco, queued->content); },
        [weak, queued](bool failure) {
            if (failure) failed(queued->action, queued->feedback, queued->reco, queued->content);
            auto self = weak.lock();
            if (!self) return;
            const auto result = failure ? ActionResult::failure(queued->action, queued->jobAd)
                                        : ActionResult::success(queued->action, queued->jobAd);
            if (failure) self->actionResultSubject.send(result);
            self->answeredSubject.send(result);
            self->landed(queued->jobAd.id);
        });
}

void JobAdSaveManager::landed(const foundation::UUID& jobAdId) {
    auto found = queues_.find(jobAdId);
    if (found == queues_.end()) return;
    auto& queue = found->second;
    if (!queue.empty()) queue.pop_front();
    if (queue.empty()) {
        queues_.erase(found);
        return;
    }
    if (queue.front()->hand != sessionHand()) {
        queues_.erase(found);
        return;
    }
    send(queue.front());
}

bool JobAdSaveManager::beginApplication(const foundation::UUID& jobAdId) {
    if (isApplying(jobAdId) || applied_.contains(jobAdId)) return false;
    applying_.insert_or_assign(jobAdId, sessionHand());
    return true;
}

void JobAdSaveManager::endApplication(const foundation::UUID& jobAdId) { applying_.erase(jobAdId); }

bool JobAdSaveManager::isApplying(const foundation::UUID& jobAdId) const {
    const auto found = applying_.find(jobAdId);
    return found != applying_.end() && found->second == sessionHand();
}

std::optional<foundation::Date> JobAdSaveManager::applicationDate(const foundation::UUID& jobAdId) const {
    const auto found = applied_.find(jobAdId);
    if (found == applied_.end()) return std::nullopt;
    return found->second;
}

reactive::AnyCancellable JobAdSaveManager::start(const Action& action, const JobAdModel& jobAd) {
    const auto reco = jobAdRecoData(jobAd);
    const auto content = contentContext(jobAd, signedInProfile());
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
