/*
 * Produces the header of the profile page: the student's name, a line for the school, and a button
 * to edit the profile. A profile is first cut down to the few fields needed, the model formats
 * them into two published texts, and the view draws those. A tap travels back through the model's
 * publisher, which ProfileViewModel merges into the page's navigation.
 */
#include "app/profile/StudentInfoView.h"

#include <limits>

#include "UserProfileService/UserProfile.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/Localized.h"
#include "platform/foundation/PersonNameComponentsFormatter.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using InfoId = AccessibilityIdentifier::StudentInfoIdentifier;

// The braces fill the fields by position, last name before first name. Both are texts, so a swap
// would compile and show the names the wrong way round.
StudentInformations StudentInformations::of(const UserProfile& profile) {
    return {profile.lastName, profile.firstName, profile.school.name, profile.yearOfGraduation};
}

StudentInfoViewModel::StudentInfoViewModel(reactive::AnyPublisher<StudentInformations, reactive::Never> informations)
    : name(*this, ""), school(*this, ""), editButtonTitle(localized("edit_profile_button_title")),
      didTapEditProfile(didTapEditProfilePublisher.eraseToAnyPublisher()) {
    // Both texts start empty and are replaced with each value that arrives, beginning with the
    // first.
    informations.map([](const StudentInformations& value) { return formattedName(value); }).assign(name);
    informations.map([](const StudentInformations& value) { return schoolLine(value); }).assign(school);
}

void StudentInfoViewModel::editProfile() const { didTapEditProfilePublisher.send(ProfileNavigationAction::editProfile()); }

// The order and spacing of the two names are left to the formatter, so they are not joined by hand
// here.
std::string StudentInfoViewModel::formattedName(const StudentInformations& informations) {
    foundation::PersonNameComponents components;
    components.givenName = informations.firstName;
    components.familyName = informations.lastName;
    return foundation::PersonNameComponentsFormatter().string(components);
}

std::string StudentInfoViewModel::schoolLine(const StudentInformations& informations) {
    // The year is optional, and without it the separator goes too. "Example School" with 2025
    // gives the name, a middle dot and 2025; with no year it stays "Example School".
    if (!informations.yearOfGraduation) return informations.schoolName;
    return informations.schoolName + " \u00B7 " + std::to_string(*informations.yearOfGraduation);
}

Node StudentInfoView::body() const {
    const auto model = viewModel.get();
    // The button keeps only a weak pointer, so it does not keep the model alive; a tap after the
    // model is gone does nothing.
    std::weak_ptr<StudentInfoViewModel> weak = model;
    auto edit = Button(TextVerbatim(model->editButtonTitle)
                           .foregroundColor(lumaform::designColor(0))
                           .font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4))),
                       [weak] {
                           if (auto self = weak.lock()) self->editProfile();
                       });
    // The background comes after the unbounded width, so the colour spans the full header and not
    // only the texts.
    return VStack(Alignment::center, 0,
                  {accessibilityIdentifier(TextVerbatim(model->name.get())
                                               .font(lumaform::font(lumaform::Typography::subheadSmall, lumaform::FontWeight(4))),
                                           AccessibilityIdentifier::studentInfo(InfoId::nameText)),
                   accessibilityIdentifier(TextVerbatim(model->school.get())
                                               .font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)))
                                               .multilineTextAlignment(Alignment::center)
                                               .padding(Edge::top, 4),
                                           AccessibilityIdentifier::studentInfo(InfoId::schoolText)),
                   accessibilityIdentifier(edit.padding(Edge::top, 12), AccessibilityIdentifier::studentInfo(InfoId::editProfile))})
        .padding(lumaform::LumaformConstant::defaultPadding)
        .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity()})
        .background(lumaform::designColor(13));
}

// The count is passed as a number beside the key and again as text for the placeholder, so 3 puts
// "3" in place of `missing_info_count`.
std::string StudentInfoView::missingInfoWarningMessage(std::int64_t count) {
    return localized("shortlist_missing_info_warning_message", count, {{"missing_info_count", std::to_string(count)}});
}

}  // namespace kestrova
