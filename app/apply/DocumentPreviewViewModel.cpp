/*
 * Decides what the preview loads, and holds its load state and its single answer. The constructor
 * turns the document type into a web model or none, which fixes the first state; the web view's
 * reports can then move it out of loading once. Confirm or cancel, whichever comes first, settles
 * the answer and finishes the publisher, in any load state.
 */
#include "app/apply/DocumentPreviewViewModel.h"

#include <atomic>

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/ui/WebLinkPolicy.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

namespace {

std::string titleKey(DocumentPreviewViewModel::DocumentType::Kind kind) {
    return kind == DocumentPreviewViewModel::DocumentType::Kind::coverLetter ? "cover_letter_preview_view_title"
                                                                             : "resume_preview_view_title";
}

// A confirmation reads the document and a preview reads the url, as the two factories of
// PreviewType fill them. A null result makes the constructor start in the failed state.
std::shared_ptr<WebViewModel> webModel(const DocumentPreviewViewModel::PreviewType& type) {
    using Request = WebViewModel::RequestType;
    if (type.kind == DocumentPreviewViewModel::PreviewType::Kind::confirmation) {
        if (!type.document || !type.document->fileURL.isFileURL()) return nullptr;
        return std::make_shared<WebViewModel>(Request::localeFile(type.document->fileURL));
    }
    if (!type.url) return nullptr;
    const auto page = openableWebURL(*type.url, "stored document", "DocumentPreviewViewModel");
    return page ? std::make_shared<WebViewModel>(Request::web(*page)) : nullptr;
}

// Counts from 1, atomically, so that models made on different threads still get distinct numbers.
std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

}  // namespace

DocumentPreviewViewModel::DocumentPreviewViewModel(DocumentType type)
    : documentType(std::move(type)),
      title(localized(titleKey(documentType.kind))),
      cancelButtonTitle(localized("resume_preview_cancel_button_title")),
      confirmButtonTitle(localized("confirm_button_title")),
      webviewModel(webModel(documentType.previewType)),
      loadState(*this, webviewModel ? LoadState::loading : LoadState::failed),
      loadErrorMessage(localized("document_preview_load_error_message")),
      textNotice(*this, std::nullopt),
      selectionResult(selectionResultSubject_.eraseToAnyPublisher()),
      serial_(nextSerial()) {}

void DocumentPreviewViewModel::confirm() {
    if (answered_) return;
    // Set before sending, so that a subscriber calling confirm or cancel from within the send
    // finds the question already answered.
    answered_ = true;
    if (type().kind == PreviewType::Kind::confirmation) selectionResultSubject_.send(type().document);
    selectionResultSubject_.send(reactive::Completion<reactive::Never>::finished());
}

void DocumentPreviewViewModel::cancel() {
    if (answered_) return;
    answered_ = true;
    selectionResultSubject_.send(std::optional<DocumentData>());
    selectionResultSubject_.send(reactive::Completion<reactive::Never>::finished());
}

void DocumentPreviewViewModel::didFinishLoading(LoadedText text) {
    // The first report counts: one that comes after loaded or failed changes nothing.
    if (loadState.get() != LoadState::loading) return;
    // The notice goes before the state, so that an observer woken by loaded finds the notice in
    // place.
    if (text == LoadedText::partial) textNotice.set(localized("document_preview_text_cut_message"));
    if (text == LoadedText::none) textNotice.set(localized("document_preview_no_text_message"));
    loadState.set(LoadState::loaded);
}

void DocumentPreviewViewModel::didFailLoading() {
    if (loadState.get() == LoadState::loading) loadState.set(LoadState::failed);
}

}  // namespace kestrova
