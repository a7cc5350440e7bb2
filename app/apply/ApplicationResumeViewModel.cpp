#include "app/apply/ApplicationResumeViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/ui/ErrorBanner.h"
#include "clients/Localization/Localization.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/reactive/Just.h"
#include "platform/reactive/Result.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {
}  // namespace

ApplicationResumeViewModel::ApplicationResumeViewModel()
    : cvdropSubtitle(localized("job_application_upload_cv_subtitle")), fileHint(localized("job_application_file_hint")) {
    didFail = didFailSubject.eraseToAnyPublisher();
    // The current session arrives at once: a signed-in student's card is ready before the first frame.
    AppEnvironment::current()
        .sessionManager->publisher
        .filter([](const Session& session) { return session.state.profile().has_value(); })
        .map([](const Session& session) { return *session.state.profile(); })
        .removeDuplicates()
        .sink([this](const UserProfile& profile) { show(profile.resume); })
        .store(cancellables);
}

void ApplicationResumeViewModel::show(const std::optional<Resume>& resume) {
    ResumeCardViewModel card(resume);
    cardSelection_ = card.didSelect.sink([this](const ResumeCardViewModel::SelectionType& selection) { handle(selection); });
    resumeCardViewModel.set(card);
}

void ApplicationResumeViewModel::handle(const ResumeCardViewModel::SelectionType& selection) {
    if (selection.kind == ResumeCardViewModel::SelectionType::Kind::upload) {
        startUpload();
        return;
    }
    using Preview = DocumentPreviewViewModel;
    sheet.set(ApplicationSheet::documentPreview(
        std::make_shared<Preview>(Preview::DocumentType::resume(Preview::PreviewType::preview(*selection.url)))));
}

void ApplicationResumeViewModel::startUpload() {
    didFailSubject.send(std::nullopt);
    AppEnvironment::current().analytics->track(TrackingEvent::cvUploadButtonClick());
    std::weak_ptr<ApplicationResumeViewModel*> weak = self_;
    auto picker = std::make_shared<PDFDocumentPickerViewModel>(
        foundation::UUID::random(), std::vector<std::string>{PDFDocumentPickerViewModel::kPDFContentType},
        [weak](const PDFDocumentPickerViewModel::Result& result) {
            if (auto self = weak.lock()) (*self)->handlePicked(result);
        });
    sheet.set(ApplicationSheet::documentPicker(picker));
}

void ApplicationResumeViewModel::handlePicked(const PDFDocumentPickerViewModel::Result& result) {
    if (const auto* document = std::get_if<DocumentData>(&result)) {
        if (const char* refusal = refusedDocumentMessageKey(*document)) return fail(refusal);
        confirmAndUpload(*document);
        return;
    }
    switch (std::get<PDFDocumentPickerViewModel::PickerError>(result)) {
        case PDFDocumentPickerViewModel::PickerError::fileToBig: fail("update_resume_view_file_too_big_error_message"); return;
        case PDFDocumentPickerViewModel::PickerError::unknown: didFailSubject.send(technicalErrorBanner()); return;
        case PDFDocumentPickerViewModel::PickerError::cancel: return;
    }
}

void ApplicationResumeViewModel::confirmAndUpload(const DocumentData& document) {
    using Preview = DocumentPreviewViewModel;
    using Outcome = reactive::Result<UserProfile, UserProfileServiceError>;
    auto preview = std::make_shared<Preview>(Preview::DocumentType::resume(Preview::PreviewType::confirmation(document)));
    const auto scheduler = AppEnvironment::current().scheduler;
    preview->selectionResult
        .map([this](const std::optional<DocumentData>& answer) {
            sheet.set(std::nullopt);
            if (answer) isLoading.set(true);
            return answer;
        })
        .compactMap([](const std::optional<DocumentData>& answer) { return answer; })
        .flatMap([scheduler](const DocumentData& confirmed) {
            // Whose upload it is: its profile reaches the session only while that student is signed in.
            const auto sender = sessionOwner();
            return AppEnvironment::current()
                .services->userProfile.cvdrop(CvdropForm{confirmed.filename, confirmed.data})
                .map([sender](const UserProfile& profile) { return std::pair(Outcome::success(profile), sender); })
                .catchError([sender](const UserProfileServiceError& error) {
                    return reactive::Just(std::pair(Outcome::failure(error), sender)).eraseToAnyPublisher();
                })
                .receiveOn(scheduler);
        })
        .sink([this](const std::pair<Outcome, SessionOwner>& sent) {
            const auto& env = AppEnvironment::current();
            const auto& outcome = sent.first;
            if (outcome.isSuccess()) {
                env.analytics->track(TrackingEvent::cvUploadStatus(TrackingEvent::CvUploadResult::success));
                env.attributionClient->trackEvent(AttributionClient::Event::resumeUploaded);
                publishProfile(outcome.value(), sent.second);
            } else {
                didFailSubject.send(technicalErrorBanner());
                env.analytics->track(TrackingEvent::cvUploadStatus(TrackingEvent::CvUploadResult::failure));
            }
            isLoading.set(false);
        })
        .store(cancellables);
    sheet.set(ApplicationSheet::documentPreview(preview));
}

void ApplicationResumeViewModel::fail(const std::string& key) {
    didFailSubject.send(errorBannerFor(key));
}

void ApplicationResumeViewModel::forwardTo(reactive::Published<std::optional<lumaform::AlertBannerViewModel>>& banner,
                                           reactive::Published<std::optional<ApplicationSheet>>& screenSheet,
                                           reactive::SubscriptionBag& into) {
    didFail.sink([&banner](const std::optional<lumaform::AlertBannerViewModel>& value) { banner.set(value); }).store(into);
    sheet.publisher().sink([&screenSheet](const std::optional<ApplicationSheet>& value) { screenSheet.set(value); }).store(into);
}

reactive::AnyPublisher<bool, reactive::Never> signedInStudentHasResume() {
    return AppEnvironment::current()
        .sessionManager->publisher.filter([](const Session& session) { return session.state.profile().has_value(); })
        .map([](const Session& session) { return *session.state.profile(); })
        .removeDuplicates()
        .map([](const UserProfile& profile) { return profile.resume.has_value(); })
        .eraseToAnyPublisher();
}

}  // namespace kestrova
