#include "app/apply/FastApplyWithTextViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "JobService/JobService.h"
#include "app/apply/ApplicationMessageInputViewModel.h"
#include "app/apply/ApplicationSending.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"
#include "services/Services/Services.h"

namespace kestrova {

FastApplyWithTextViewModel::FastApplyWithTextViewModel(const ApplicationData& applicationData)
    : resumeViewModel(*this, std::make_shared<ApplicationResumeViewModel>()),
      jobAdId(applicationData.jobAdId),
      contentContext(applicationContentContext(applicationData)) {
    title = localized("simplified_job_application_view_title");
    applyButtonTitle = localized("job_application_apply_button_title");
    messageSubtitle = localized("simplified_job_application_recruiter_message_subtitle");
    didFinish = didFinishSubject_.eraseToAnyPublisher();

    resumeViewModel.get()->forwardTo(alertBannerViewModel, sheet, cancellables_);

    followFastApplyInputs(content.publisher().map([](const ContentType& value) { return value.isMessage(); }), screenContext,
                          applyButtonEnabled, cancellables_);
}

void FastApplyWithTextViewModel::presentMessageInput() {
    const auto& current = content.get();
    auto editor = std::make_shared<ApplicationMessageInputViewModel>(current.text.value_or(""));
    messageInputCancellable_ = editor->didSave.sink([this](const std::string& text) {
        content.set(text.empty() ? ContentType::placeholder() : ContentType::message(text));
    });
    sheet.set(ApplicationSheet::messageInput(editor));
}

void FastApplyWithTextViewModel::apply() {
    const auto message = content.get().text;
    // A second tap while the application is on its way would send it twice.
    if (!message || isLoading.get()) return;
    sendApplication(
        jobAdId, [this, &message] { return AppEnvironment::current().services->jobs.fastApply(jobAdId, FastApplyFormat::text(*message)); },
        isLoading, alertBannerViewModel, [this] { didFinishSubject_.send(); }, cancellables_);
}

void FastApplyWithTextViewModel::trackScreenViewed() {
    AppEnvironment::current().analytics->track(
        TrackingEvent::screenViewed("internal_application", rawValue(screenContext), contentContext));
}

}  // namespace kestrova
