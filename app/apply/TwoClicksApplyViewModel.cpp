/*
 * Runs the two-click application from screen state to sending. Whether the signed-in student has a
 * resume sets both the tracked screen context and the button, while the resume block's alerts and
 * sheets are passed on to this model's own. Applying goes through the shared sending routine,
 * which gets weak access to the screen, so an answer may arrive after it is gone.
 */
#include "app/apply/TwoClicksApplyViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "JobService/JobService.h"
#include "app/apply/ApplicationSending.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "clients/Localization/Localization.h"
#include "monitoring/attribution/AttributionClient.h"
#include "services/Services/Services.h"

namespace kestrova {

TwoClicksApplyViewModel::TwoClicksApplyViewModel(const ApplicationData& applicationData,
                                                 std::weak_ptr<JobAdSaveManager> applications)
    : resumeViewModel(*this, std::make_shared<ApplicationResumeViewModel>()),
      jobAdId(applicationData.jobAdId),
      contentContext(applicationContentContext(applicationData)),
      applications_(std::move(applications)) {
    title = localized("job_application_with_cv_view_title");
    applyButtonTitle = localized("job_application_apply_button_title");
    didFinish = didFinishSubject.eraseToAnyPublisher();

    // Runs again for later values too, so a resume uploaded on this screen changes the context
    // from cvEmpty to cvFilled and enables the button.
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
    std::weak_ptr<TwoClicksApplyViewModel*> weak = alive_;
    // Copied so that the request closure needs nothing from this object.
    const auto id = jobAdId;
    // The application is announced on the platform's answer, while the button still waits.
    const bool sent = sendApplication(
        id, applications_, [id] { return AppEnvironment::current().services->jobs.twoClicksApply(id); },
        ApplicationAnnouncement::onAnswer,
        [weak] {
            if (auto self = weak.lock()) (*self)->didFinishSubject.send();
        },
        applicationEndOnScreen(weak), weak);
    // When nothing was sent, the old banner stays and the button does not start waiting for an
    // answer that would never come.
    if (!sent) return;
    alertBannerViewModel.set(std::nullopt);
    isLoading.set(true);
}

}  // namespace kestrova
