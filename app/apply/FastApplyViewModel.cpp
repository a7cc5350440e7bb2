/*
 * Keeps the state a fast apply screen shares with its resume block and sends the application. The
 * constructor forwards the resume block's banner and sheet into this model, and the derived class
 * connects its own input through followOwnInput. The outcome of send comes back through a weak
 * handle, so that it touches nothing once the screen is gone.
 */
#include "app/apply/FastApplyViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "JobService/JobService.h"
#include "app/apply/ApplicationSending.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "services/Services/Services.h"

namespace kestrova {

FastApplyViewModel::FastApplyViewModel(const ApplicationData& applicationData, std::weak_ptr<JobAdSaveManager> applications)
    : resumeViewModel(*this, std::make_shared<ApplicationResumeViewModel>()),
      title(localized("simplified_job_application_view_title")),
      applyButtonTitle(localized("job_application_apply_button_title")),
      jobAdId(applicationData.jobAdId),
      contentContext(applicationContentContext(applicationData)),
      applications_(std::move(applications)) {
    // In the body: the subject is declared after the publisher it feeds.
    didFinish = didFinishSubject_.eraseToAnyPublisher();
    resumeViewModel.get()->forwardTo(alertBannerViewModel, sheet, cancellables_);
}

// Left to the derived constructor, because the publisher comes from a derived member, which does
// not exist yet while the base is being built.
void FastApplyViewModel::followOwnInput(const reactive::AnyPublisher<bool, reactive::Never>& hasOwnInput) {
    followFastApplyInputs(hasOwnInput, screenContext, applyButtonEnabled, cancellables_);
}

void FastApplyViewModel::send(const FastApplyFormat& format) {
    if (isLoading.get()) return;
    // The handle guards a holder of the pointer, not the model: locking it tells that the model
    // still exists but does not keep it alive.
    std::weak_ptr<FastApplyViewModel*> weak = alive_;
    const auto id = jobAdId;
    const bool sent = sendApplication(
        id, applications_, [id, format] { return AppEnvironment::current().services->jobs.fastApply(id, format); },
        ApplicationAnnouncement::afterEnd,
        [weak] {
            if (auto self = weak.lock()) (*self)->didFinishSubject_.send();
        },
        applicationEndOnScreen(weak), weak, /*carriesOwnContent=*/true);
    // Nothing was started, so the current banner stays and the button does not go into loading.
    if (!sent) return;
    alertBannerViewModel.set(std::nullopt);
    isLoading.set(true);
}

void FastApplyViewModel::trackScreenViewed() {
    // The context is read at the time of the call, so the event reports the inputs as they stand
    // then.
    AppEnvironment::current().analytics->track(
        TrackingEvent::screenViewed("internal_application", rawValue(screenContext), contentContext));
}

}  // namespace kestrova
