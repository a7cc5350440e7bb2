#include "app/apply/DocumentPreviewViewModel.h"

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

namespace {

std::string titleKey(DocumentPreviewViewModel::DocumentType::Kind kind) {
    return kind == DocumentPreviewViewModel::DocumentType::Kind::coverLetter ? "cover_letter_preview_view_title"
                                                                             : "resume_preview_view_title";
}

std::string nameOf(const DocumentPreviewViewModel::PreviewType& type) {
    if (type.document) return type.document->filename;
    return type.url ? type.url->lastPathComponent() : std::string();
}

}  // namespace

DocumentPreviewViewModel::DocumentPreviewViewModel(DocumentType type)
    : documentType(std::move(type)),
      title(localized(titleKey(documentType.kind))),
      cancelButtonTitle(localized("resume_preview_cancel_button_title")),
      confirmButtonTitle(localized("confirm_button_title")),
      documentName(nameOf(documentType.previewType)) {
    selectionResult = subject_.eraseToAnyPublisher();
}

void DocumentPreviewViewModel::confirm() {
    if (answered_) return;
    answered_ = true;
    if (documentType.previewType.kind == PreviewType::Kind::confirmation) subject_.send(documentType.previewType.document);
    subject_.send(reactive::Completion<reactive::Never>::finished());
}

void DocumentPreviewViewModel::cancel() {
    if (answered_) return;
    answered_ = true;
    subject_.send(std::optional<DocumentData>());
    subject_.send(reactive::Completion<reactive::Never>::finished());
}

}  // namespace kestrova
