/*
 * Fills the resume card's texts and its single action from whether a resume exists.
 */
#include "app/apply/ResumeCardViewModel.h"

#include "app/core/AppEnvironment.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

ResumeCardViewModel::ResumeCardViewModel(const std::optional<Resume>& resume) {
    const auto& localization = *AppEnvironment::current().localization;
    if (!resume) iconName = "cv";
    title = localization.localize("cv_field_title");
    subtitle = resume ? resume->fileName : localization.localize("onboarding_profile_cv_field_description");
    displayCvButtonTitle = localization.localize("update_resume_view_card_view_button_title");
    // Assigned in the body because didSelect is declared before the subject it wraps; an
    // initializer would read a subject not yet constructed.
    didSelect = didSelectSubject.eraseToAnyPublisher();
    selectionType = resume ? SelectionType::preview(resume->url) : SelectionType::upload();
}

}  // namespace kestrova
