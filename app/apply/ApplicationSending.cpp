#include "app/apply/ApplicationSending.h"

#include <tuple>

#include "JobService/JobService.h"
#include "app/apply/ApplicationResumeViewModel.h"
#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/Localized.h"
#include "app/core/Presentation.h"
#include "app/core/RefusalNotice.h"
#include "app/jobs/ApplicationData.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/ui/ErrorBanner.h"
#include "clients/Localization/Localization.h"
#include "monitoring/Monitoring.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/logging/Labelled.h"
#include "platform/reactive/Just.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "services/Services/Services.h"

namespace kestrova {

void followFastApplyInputs(const reactive::AnyPublisher<bool, reactive::Never>& hasOwnInput, FastApplyScreenContext& screenContext,
                           reactive::Published<bool>& applyButtonEnabled, reactive::SubscriptionBag& into) {
    signedInStudentHasResume()
        .combineLatest(hasOwnInput)
        .sink([&screenContext, &applyButtonEnabled](const std::tuple<bool, bool>& inputs) {
            const auto [resume, own] = inputs;
            screenContext = fastApplyScreenContext(resume, own);
            applyButtonEnabled.set(resume && own);
        })
        .store(into);
}

bool sendApplication(const foundation::UUID& jobAdId, const std::weak_ptr<JobAdSaveManager>& applications,
                     const std::function<reactive::AnyPublisher<reactive::Unit, JobServiceError>()>& request,
                     ApplicationAnnouncement announcement, std::function<void()> accepted,
                     std::function<void(bool failed)> ended) {
    const auto& env = AppEnvironment::current();
    if (auto record = applications.lock(); record && !record->beginApplication(jobAdId)) {
        if (env.monitoring->logger.isEnabled(logging::Level::notice)) {
            logging::labelled(env.monitoring->logger, "ApplicationSending")
                .notice("Application not sent: one to this job ad is on its way or accepted",
                        {{"job id", jobAdId.uuidString()}});
        }
        return false;
    }
    env.attributionClient->trackEvent(AttributionClient::Event::applyJobAd);
    // After a failed application to the ad, the server may hold it all the same: the ad is read
    // back first, and one it shows applied to counts as accepted without sending another.
    auto send = request;
    if (auto record = applications.lock(); record && record->applicationFailedBefore(jobAdId)) {
        send = [jobAdId, request] {
            return AppEnvironment::current()
                .services->jobs.jobDetails(jobAdId)
                .flatMap([request](const JobAdModel& readBack) -> reactive::AnyPublisher<reactive::Unit, JobServiceError> {
                    if (readBack.status == Status::applied) {
                        return reactive::Just<reactive::Unit>(reactive::Unit{}).setFailureType<JobServiceError>();
                    }
                    return request();
                });
        };
    }
    auto announce = [jobAdId, accepted = std::move(accepted)] {
        postDidApplyJob(jobAdId);
        if (accepted) accepted();
    };
    const bool onAnswer = announcement == ApplicationAnnouncement::onAnswer;
    keepUntilDone(
        send(),
        [onAnswer, announce](const reactive::Unit&) {
            if (onAnswer) announce();
        },
        [jobAdId, applications, onAnswer, announce, ended = std::move(ended)](bool failed) {
            if (auto record = applications.lock()) record->endApplication(jobAdId, failed);
            if (ended) ended(failed);
            if (!onAnswer && !failed) announce();
        });
    return true;
}

std::optional<lumaform::AlertBannerViewModel> applicationEndBanner(bool failed) {
    if (!failed) return std::nullopt;
    return technicalErrorBanner();
}

void tellApplicationFailedAfterLeaving(const foundation::UUID& jobAdId) {
    tellRefusalWhereSheIs("technical_error_message", "ApplicationSending", "Application",
                          {{"job id", jobAdId.uuidString()}});
}

}  // namespace kestrova
