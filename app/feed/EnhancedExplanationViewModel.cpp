/*
 * Resolves the sheet's three texts once, when the model is built, and puts the school's name into
 * the subtitle, so a different name or language calls for a new model.
 */
#include "app/feed/EnhancedExplanationViewModel.h"

#include <map>

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

namespace {

}  // namespace

EnhancedExplanationViewModel::EnhancedExplanationViewModel(foundation::URL logoURL, const std::string& schoolName)
    : subtitle(localized("enhanced_school_explanation_featuring_title", {{"school_name", schoolName}})),
      schoolLogoURL(std::move(logoURL)),
      title(localized("enhanced_school_explanation_title")),
      message(localized("enhanced_school_explanation_message")) {}

}  // namespace kestrova
