/*
 * Resolves the screen's texts once, at construction, from the current environment's localization,
 * so a later language change does not reach an existing model.
 */
#include "app/apply/ApplicationCongratulationViewModel.h"

#include "app/core/AppEnvironment.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Design.h"

namespace kestrova {

ApplicationCongratulationViewModel::ApplicationCongratulationViewModel(bool applyType) {
    // Set in the body because didFinish is declared before didFinishSubject, which does not exist
    // yet when didFinish is initialized.
    didFinish = didFinishSubject.eraseToAnyPublisher();
    const auto& localization = *AppEnvironment::current().localization;
    title = localization.localize(applyType ? "job_simplified_application_congratulation_view_title"
                                            : "job_application_with_cv_congratulation_view_title");
    subtitle = localization.localize("job_application_congratulation_confirmation_title");
    buttonTitle = localization.localize("job_application_congratulation_close_button_title");

    const std::string text = localization.localize("job_application_congratulation_description");
    const std::string emphasized = localization.localize("job_application_congratulation_description_emphasized_saved");
    description = lumaform::AttributedText(
        text, {lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)), std::nullopt, std::nullopt});
    // An empty passage would match at 0, so it counts as not found and the description keeps its
    // base weight throughout.
    const auto found = emphasized.empty() ? std::string::npos : text.find(emphasized);
    if (found == std::string::npos) return;
    // In "Your application is saved" with "saved" emphasised, found is 20 and the size 5, both in
    // bytes.
    description.addAttributes({lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)), std::nullopt, std::nullopt},
                              lumaform::textRange(text, found, emphasized.size()));
}

}  // namespace kestrova
