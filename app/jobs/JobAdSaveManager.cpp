#include "app/jobs/JobAdSaveManager.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/ContentContext.h"
#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/core/StoreReviewManager.h"
#include "app/jobs/JobAdData.h"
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

JobAdSaveManager::JobAdSaveManager() : actionResult(actionResultSubject.removeDuplicates()) {}

reactive::AnyCancellable JobAdSaveManager::action(const Action& action, const JobAdModel& jobAd) {
    return start(action, jobAd, nullptr);
}

void JobAdSaveManager::perform(const Action& action, const JobAdModel& jobAd) {
    const auto id = nextRequestId_++;
    auto ended = std::make_shared<bool>(false);
    std::weak_ptr<JobAdSaveManager> weak = weak_from_this();
    auto request = start(action, jobAd, [weak, id, ended] {
        *ended = true;
        // Released once the outcome's handler has returned, never inside it.
        AppEnvironment::current().scheduler->schedule([weak, id] {
            if (auto self = weak.lock()) self->keptRequests_.erase(id);
        });
    });
    if (!*ended) keptRequests_.emplace(id, std::move(request));
}

reactive::AnyCancellable JobAdSaveManager::start(const Action& action, const JobAdModel& jobAd,
                                                 std::function<void()> onEnd) {
    const auto reco = jobAdRecoData(jobAd);
    const auto profileForContext = signedInProfile();
    const ContentContext content{
        ContentContext::Content::jobOffer(jobAd.id), ContentContext::Owner::company(jobAd.companyId),
        profileForContext ? std::optional(profileForContext->school.uuid) : std::nullopt, !jobAd.privateOffer};
    // The profile is read a second time, as the analytics of the action were always built.
    const auto feedback = feedbackData(jobAd, signedInProfile());

    actionResultSubject.send(ActionResult::success(action, jobAd));

    const auto& env = AppEnvironment::current();
    JobService::Publisher<reactive::Unit> request;
    if (action.kind() == Action::Kind::save) {
        if (env.attributionClient->trackEvent) {
            env.attributionClient->trackEvent(AttributionClient::Event::jobAdSaved);
        }
        request = env.services->jobs.saveJob(jobAd.id);
    } else {
        request = env.services->jobs.dismissJob(jobAd.id);
    }

    auto track = [action, feedback, reco, content](FeedbackStatus status) {
        const auto& analytics = AppEnvironment::current().analytics;
        switch (action.kind()) {
            case Action::Kind::save:
                analytics->track(TrackingEvent::jobSaved(status, feedback, *action.context(), reco, content));
                break;
            case Action::Kind::unsave:
                analytics->track(TrackingEvent::jobUnsaved(status, feedback, *action.context()));
                break;
            case Action::Kind::dismiss:
                analytics->track(TrackingEvent::jobDismissed(status, feedback, reco, content));
                break;
        }
    };
    std::weak_ptr<JobAdSaveManager> weak = weak_from_this();
    return request.receiveOn(env.scheduler)
        .sink(
            [track, action, jobAd, weak, onEnd](const reactive::Completion<JobServiceError>& completion) {
                if (onEnd) onEnd();
                if (!completion.isFailure()) return;
                track(FeedbackStatus::failed);
                const auto& monitoring = AppEnvironment::current().monitoring;
                monitoring->logger.error(failureMessage(action.kind()));
                if (auto self = weak.lock()) self->actionResultSubject.send(ActionResult::failure(action, jobAd));
            },
            [track, action](reactive::Unit) {
                track(FeedbackStatus::succeed);
                if (action.kind() != Action::Kind::save) return;
                if (const auto& reviews = AppEnvironment::current().storeReviewManager; reviews->didPerform) {
                    reviews->didPerform(StoreReviewManager::Action::saveJob);
                }
            });
}

}  // namespace kestrova
