/*
 * Works out which parts of a profile are still missing and draws each category as a tappable row.
 * A category is turned by valuesOf into text keys, an icon and accessibility ids; the row's view
 * model localizes the texts and picks the id for the screen it stands on. The view draws from that
 * model, and a tap sends the category to the subject the model was given. A model without a
 * subject gives a disabled row.
 */
#include "app/profile/ProfileInformationCategory.h"

#include <limits>

#include "UserProfileService/ProfileCompletion.h"
#include "app/core/Localized.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using Category = ProfileInformationCategory;
using RowId = AccessibilityIdentifier::ProfileInformationCategoryIdenfiers;

// Experiences are left out: missingProfileInformationCategories can report them, but they are not
// required. The list is built on the first call and lives until the program ends, so the reference
// may be kept.
const std::vector<ProfileInformationCategory>& requiredProfileInformationCategories() {
    static const std::vector<ProfileInformationCategory> required{Category::resume, Category::language, Category::searchCriteria};
    return required;
}

// The order of the checks is the order of the result. A profile lacking only criteria and
// experiences gives {searchCriteria, experiences}; one with nothing missing gives an empty vector.
std::vector<ProfileInformationCategory> missingProfileInformationCategories(const UserProfile& userProfile) {
    using Missing = ProfileCompletion::MissingData;
    const ProfileCompletion completion(userProfile);
    std::vector<ProfileInformationCategory> categories;
    if (completion.isMissing(Missing::resume())) categories.push_back(Category::resume);
    if (completion.isMissing(Missing::languages())) categories.push_back(Category::language);
    if (completion.isMissing(Missing::searchCriteria())) categories.push_back(Category::searchCriteria);
    // Experiences are judged by the list itself, not by ProfileCompletion.
    if (userProfile.experiences.empty()) categories.push_back(Category::experiences);
    return categories;
}

namespace {

// The texts are localization keys here, not yet words to show.
struct CategoryValues {
    const char* titleKey;
    const char* subtitleKey;
    const char* iconName;
    RowId profileId;
    RowId shortlistId;
};

// The experiences row is returned after the switch, so every path returns a value. There is no
// default label, which lets the compiler warn when a new category has no case.
CategoryValues valuesOf(Category category) {
    switch (category) {
        case Category::resume:
            return {"cv_field_title", "onboarding_profile_cv_field_description", "cv", RowId::profileCV, RowId::onboardingShortlistCV};
        case Category::language:
            return {"languages_field_title", "onboarding_profile_languages_field_description", "languages", RowId::profileLanguage,
                    RowId::onboardingShortlistLanguage};
        case Category::searchCriteria:
            return {"job_criteria_field_title", "onboarding_profile_job_criteria_field_description", "job_criteria",
                    RowId::profileSearchCriteria, RowId::onbaordingShortlistSearchCriteria};
        case Category::experiences:
            break;
    }
    return {"experiences_field_title", "onboarding_profile_experiences_field_description", "experiences", RowId::profileExperience,
            RowId::onbaordingShortlistExperience};
}

}  // namespace

ProfileInformationCategoryViewModel::ProfileInformationCategoryViewModel(
    ProfileInformationCategory rowCategory, bool isOnboardingShortlist,
    std::optional<reactive::PassthroughSubject<ProfileInformationCategory>> subject)
    : category(rowCategory),
      accessibilityId(AccessibilityIdentifier::profileInformationCategory(
          isOnboardingShortlist ? valuesOf(rowCategory).shortlistId : valuesOf(rowCategory).profileId)),
      actionPS(std::move(subject)) {
    const auto values = valuesOf(rowCategory);
    title = localized(values.titleKey);
    subtitle = localized(values.subtitleKey);
    // Built from the localized texts, so it differs between languages and stays distinct only
    // while no two rows share both title and subtitle.
    id = title + subtitle;
    iconName = values.iconName;
    // Reads the member, as the parameter has been moved from by now.
    isDisabled = !actionPS.has_value();
}

Node ProfileInformationCategoryView::body() const {
    // A copy, since the button's closure below captures the model and can run after this view
    // value is gone.
    const auto model = viewModel;
    // A disabled row gets a different trailing image, at size28 instead of size24.
    auto trailing = model.isDisabled ? lumaform::image(lumaform::LumaformImage(26), lumaform::size28)
                                     : lumaform::image(lumaform::LumaformImage(3), lumaform::size24);
    // The unlimited width on the text column takes up the free space and pushes the trailing image
    // to the far edge.
    auto label = HStack(Alignment::center, 12,
                        {Image(model.iconName).accessibilityHidden(true).resizable().frame(48, 48),
                         VStack(Alignment::leading, 2,
                                {TextVerbatim(model.title)
                                     .font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)))
                                     .foregroundColor(lumaform::designColor(7))
                                     .multilineTextAlignment(Alignment::leading),
                                 TextVerbatim(model.subtitle)
                                     .font(lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                                     .foregroundColor(lumaform::designColor(8))
                                     .multilineTextAlignment(Alignment::leading)})
                             .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading}),
                         trailing.foregroundColor(lumaform::designColor(0))})
                     .padding(lumaform::LumaformConstant::defaultPadding)
                     .apply(clipShape(RoundedRectangle(lumaform::LumaformConstant::cornerRadius)));
    // The style puts its background behind a label that is already clipped, so the button is
    // clipped again with the same radius to round that background too.
    auto button = Button(std::move(label),
                         [model] {
                             // The subject is optional, so it is tested here as well, although a
                             // row without one is disabled.
                             if (model.actionPS) model.actionPS->send(model.category);
                         })
                      .apply(buttonStyle("ProfileInformationCategoryButtonStyle",
                                         [](const ButtonStyleConfiguration& configuration) {
                                             // Colour 10 under the finger, 13 otherwise.
                                             return configuration.label.background(lumaform::designColor(configuration.isPressed ? 10 : 13));
                                         }))
                      .disabled(model.isDisabled)
                      .apply(clipShape(RoundedRectangle(lumaform::LumaformConstant::cornerRadius)));
    return accessibilityIdentifier(button, model.accessibilityId);
}

}  // namespace kestrova
