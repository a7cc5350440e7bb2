/*
 * Takes a cover letter from the card's tap to the sending. A tap opens the picker or a preview of
 * the stored letter; a picked file is checked to be a PDF, shown for confirmation, and the answer
 * becomes coverLetter. Each value of coverLetter makes a new card, and its presence feeds the
 * apply button. Picker and previews share the one sheet value, so setting it replaces what was
 * shown.
 */
#include "app/apply/FastApplyWithCoverLetterViewModel.h"

#include "app/core/Localized.h"
#include "app/ui/ErrorBanner.h"

namespace kestrova {

FastApplyWithCoverLetterViewModel::FastApplyWithCoverLetterViewModel(const ApplicationData& applicationData,
                                                                      std::weak_ptr<JobAdSaveManager> applications)
    : FastApplyViewModel(applicationData, std::move(applications)),
      coverLetterSubtitle(localized("simplified_job_application_cover_letter_subtitle")),
      fileHint(localized("job_application_file_hint")) {
    followOwnInput(coverLetter.publisher().map([](const std::optional<DocumentData>& letter) { return letter.has_value(); }));

    coverLetter.publisher()
        .sink([this](const std::optional<DocumentData>& letter) {
            CoverLetterCardViewModel card(letter);
            // The member holds one subscription, so that of the new card takes the place of the
            // previous card's.
            coverLetterCardCancellable_ =
                card.didSelect.sink([this](const CoverLetterCardViewModel::SelectionType& selection) { handle(selection); });
            // Published last, when its selections are already listened to.
            coverLetterCardViewModel.set(card);
        })
        .store(coverLetterCancellables_);
}

// Whatever is not an upload is shown as a stored letter, and such a selection must carry a url.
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
    // A result that lands after the model is gone finds this handle expired.
    std::weak_ptr<FastApplyWithCoverLetterViewModel*> weak = self_;
    sheet.set(ApplicationSheet::documentPicker(std::make_shared<PDFDocumentPickerViewModel>(
        foundation::UUID::random(), std::vector<std::string>{PDFDocumentPickerViewModel::kPDFContentType},
        [weak, opened = ++pickersOpened_](const PDFDocumentPickerViewModel::Result& result) {
            auto self = weak.lock();
            if (self && (*self)->pickersOpened_ == opened) (*self)->handlePicked(result);
        })));
}

void FastApplyWithCoverLetterViewModel::handlePicked(const PDFDocumentPickerViewModel::Result& result) {
    if (const auto* document = std::get_if<DocumentData>(&result)) {
        // A refused file returns before confirm, so the letter chosen earlier stays.
        if (const char* refusal = refusedDocumentMessageKey(*document)) {
            alertBannerViewModel.set(errorBannerFor(refusal));
            return;
        }
        confirm(*document);
        return;
    }
    // The result is no document, so it holds the error. A cancelled pick shows no banner.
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
    // Subscribed before the sheet is shown: a passthrough subject does not repeat an answer to
    // those who come later.
    preview->selectionResult
        .sink([this](const std::optional<DocumentData>& answer) {
            sheet.set(std::nullopt);
            coverLetter.set(answer);
        })
        .store(coverLetterCancellables_);
    sheet.set(ApplicationSheet::documentPreview(preview));
}

void FastApplyWithCoverLetterViewModel::apply() {
    // One copy serves the check and the sending, so the name and the data come from the same
    // document. The check must precede the dereference, whatever the state of the button.
    const auto letter = coverLetter.get();
    if (!letter || isLoading.get()) return;
    send(FastApplyFormat::coverLetter(letter->filename, letter->data));
}

}  // namespace kestrova
