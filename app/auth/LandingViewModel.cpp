/*
 * Fills the landing model once, at construction, with fixed logo names and texts looked up by
 * localization key. The texts are stored as plain strings, so replacing the environment's
 * localization later does not change a model that already exists.
 */
#include "app/auth/LandingViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "app/core/AppEnvironment.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

LandingViewModel::LandingViewModel()
    : companiesLogos{"company_logo_1", "company_logo_2", "company_logo_3",
                     "company_logo_4", "company_logo_5", "company_logo_6"},
      navigation(navigationPublisher.eraseToAnyPublisher()) {
    // The current environment must already hold its localization client when a model is created,
    // since the pointer is dereferenced straight away.
    const auto& localization = *AppEnvironment::current().localization;
    createAccountButtonTitle = localization.localize("landing_create_account_button_title");
    loginButtonTitle = localization.localize("landing_log_in_button_title");
    catchPhraseOne = localization.localize("landing_catch_phrase_one");
    catchPhraseTwo = localization.localize("landing_catch_phrase_two");
    catchPhraseThree = localization.localize("landing_catch_phrase_three");
    catchPhraseFour = localization.localize("landing_catch_phrase_four");
    companiesDescription = localization.localize("landing_companies_description");
}

}  // namespace kestrova
