#include "app/apply/TwoClicksApplyViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/ui/ErrorBanner.h"
#include "clients/Localization/Localization.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/reactive/SinkOnce.h"
#include "services/Services/Services.h"

namespace kestrova {

TwoClicksApplyViewModel::TwoClicksApplyViewModel(const ApplicationData& applicationData)
    : resumeViewModel(*this, std::make_shared<ApplicationResumeViewModel>()),
      jobAdId(applicationData.jobAdId),
      contentContext(applicationContentContext(applicationData)) {
    title = localized("job_application_with_cv_view_title");
    applyButtonTitle = localized("job_application_apply_button_title");
    didFinish = didFinishSubject.eraseToAnyPublisher();

    signedInStudentHasResume()
        .sink([this](bool hasResume) {
            screenContext = hasResume ? ScreenContext::cvFilled : ScreenContext::cvEmpty;
            applyButtonEnabled.set(hasResume);
        })
        .store(cancellables);

    resumeViewModel.get()->forwardTo(alertBannerViewModel, sheet, cancellables);
}

void TwoClicksApplyViewModel::trackScreenViewed() {
    AppEnvironment::current().analytics->track(TrackingEvent::screenViewed(
        "cv_application", std::string(coding::rawValueOf(kScreenContextCases, screenContext)), contentContext));
}

void TwoClicksApplyViewModel::apply() {
    if (isLoading.get()) return;
    alertBannerViewModel.set(std::nullopt);
    isLoading.set(true);
    const auto& env = AppEnvironment::current();
    env.attributionClient->trackEvent(AttributionClient::Event::applyJobAd);
    reactive::sinkOnce(
        env.services->jobs.twoClicksApply(jobAdId).receiveOn(env.scheduler), cancellables,
            [this](const reactive::Completion<JobServiceError>& completion) {
                isLoading.set(false);
                if (completion.isFailure()) {
                    alertBannerViewModel.set(technicalErrorBanner());
                } else {
                    alertBannerViewModel.set(std::nullopt);
                }
            },
            [this](const reactive::Unit&) {
                postDidApplyJob(jobAdId);
                didFinishSubject.send();
            });
}

}  // namespace kestrova
