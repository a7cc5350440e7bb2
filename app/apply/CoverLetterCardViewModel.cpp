/*
 * Fills the card's texts, icon and selection type together from whether a document is given, so
 * they agree from the start; a tap later sends that type through the subject.
 */
#include "app/apply/CoverLetterCardViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AppEnvironment.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

CoverLetterCardViewModel::CoverLetterCardViewModel(const std::optional<DocumentData>& document) {
    const auto& localization = *AppEnvironment::current().localization;
    title = localization.localize("simplified_job_application_cover_letter_card_title");
    // With a document named `letter.pdf` the subtitle is that name, `iconName` stays unset so the
    // view draws no icon, and a tap asks for a preview of its file.
    subtitle = document ? document->filename : localization.localize("simplified_job_application_cover_letter_subtitle");
    if (!document) iconName = "upload_document";
    selectionType = document ? SelectionType::preview(document->fileURL) : SelectionType::upload();
    displayCoverLetterButtonTitle = localization.localize("update_resume_view_card_view_button_title");
    didSelect = didSelectSubject.eraseToAnyPublisher();
}

void CoverLetterCardViewModel::select() const {
    didSelectSubject.send(selectionType);
    if (selectionType.kind == SelectionType::Kind::upload)
        AppEnvironment::current().analytics->track(TrackingEvent::coverLetterUploadClicked());
}

}  // namespace kestrova
