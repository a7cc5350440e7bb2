#include "app/apply/FastApplyWithCoverLetterViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "JobService/JobService.h"
#include "app/apply/ApplicationSending.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/ui/ErrorBanner.h"
#include "clients/Localization/Localization.h"
#include "services/Services/Services.h"

namespace kestrova {

FastApplyWithCoverLetterViewModel::FastApplyWithCoverLetterViewModel(const ApplicationData& applicationData)
    : resumeViewModel(*this, std::make_shared<ApplicationResumeViewModel>()),
      jobAdId(applicationData.jobAdId),
      contentContext(applicationContentContext(applicationData)) {
    title = localized("simplified_job_application_view_title");
    applyButtonTitle = localized("job_application_apply_button_title");
    coverLetterSubtitle = localized("simplified_job_application_cover_letter_subtitle");
    fileHint = localized("job_application_file_hint");
    didFinish = didFinishSubject_.eraseToAnyPublisher();

    resumeViewModel.get()->forwardTo(alertBannerViewModel, sheet, cancellables_);

    followFastApplyInputs(coverLetter.publisher().map([](const std::optional<DocumentData>& letter) { return letter.has_value(); }),
                          screenContext, applyButtonEnabled, cancellables_);

    coverLetter.publisher()
        .sink([this](const std::optional<DocumentData>& letter) {
            CoverLetterCardViewModel card(letter);
            coverLetterCardCancellable_ =
                card.didSelect.sink([this](const CoverLetterCardViewModel::SelectionType& selection) { handle(selection); });
            coverLetterCardViewModel.set(card);
        })
        .store(cancellables_);
}

void FastApplyWithCoverLetterViewModel::handle(const CoverLetterCardViewModel::SelectionType& selection) {
    if (selection.kind == CoverLetterCardViewModel::SelectionType::Kind::upload) {
        presentPicker();
        return;
    }
    using Preview = DocumentPreviewViewModel;
    sheet.set(ApplicationSheet::documentPreview(
        std::make_shared<Preview>(Preview::DocumentType::coverLetter(Preview::PreviewType::preview(*selection.url)))));
}

void FastApplyWithCoverLetterViewModel::presentPicker() {
    alertBannerViewModel.set(std::nullopt);
    std::weak_ptr<FastApplyWithCoverLetterViewModel*> weak = self_;
    sheet.set(ApplicationSheet::documentPicker(std::make_shared<PDFDocumentPickerViewModel>(
        foundation::UUID::random(), std::vector<std::string>{PDFDocumentPickerViewModel::kPDFContentType},
        [weak](const PDFDocumentPickerViewModel::Result& result) {
            if (auto self = weak.lock()) (*self)->handlePicked(result);
        })));
}

void FastApplyWithCoverLetterViewModel::handlePicked(const PDFDocumentPickerViewModel::Result& result) {
    if (const auto* document = std::get_if<DocumentData>(&result)) {
        if (const char* refusal = refusedDocumentMessageKey(*document)) {
            alertBannerViewModel.set(errorBannerFor(refusal));
            return;
        }
        confirm(*document);
        return;
    }
    switch (std::get<PDFDocumentPickerViewModel::PickerError>(result)) {
        case PDFDocumentPickerViewModel::PickerError::fileToBig:
            alertBannerViewModel.set(errorBannerFor("update_resume_view_file_too_big_error_message"));
            return;
        case PDFDocumentPickerViewModel::PickerError::unknown: alertBannerViewModel.set(technicalErrorBanner()); return;
        case PDFDocumentPickerViewModel::PickerError::cancel: return;
    }
}

void FastApplyWithCoverLetterViewModel::confirm(const DocumentData& document) {
    using Preview = DocumentPreviewViewModel;
    auto preview = std::make_shared<Preview>(Preview::DocumentType::coverLetter(Preview::PreviewType::confirmation(document)));
    preview->selectionResult
        .sink([this](const std::optional<DocumentData>& answer) {
            sheet.set(std::nullopt);
            coverLetter.set(answer);
        })
        .store(cancellables_);
    sheet.set(ApplicationSheet::documentPreview(preview));
}

void FastApplyWithCoverLetterViewModel::apply() {
    const auto letter = coverLetter.get();
    if (!letter || isLoading.get()) return;
    sendApplication(
        jobAdId,
        [this, &letter] {
            return AppEnvironment::current().services->jobs.fastApply(jobAdId, FastApplyFormat::coverLetter(letter->filename, letter->data));
        },
        isLoading, alertBannerViewModel, [this] { didFinishSubject_.send(); }, cancellables_);
}

void FastApplyWithCoverLetterViewModel::trackScreenViewed() {
    AppEnvironment::current().analytics->track(
        TrackingEvent::screenViewed("internal_application", rawValue(screenContext), contentContext));
}

}  // namespace kestrova
