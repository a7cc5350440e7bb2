#pragma once
// The pieces of profile information the profile offers to fill in, and the row that invites the
// student to fill one: an illustration, a title, a short explanation and a trailing image, the
// whole row one button. The profile page and the shortlist onboarding screen show these rows,
// each with its own identifiers.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UserProfileService/UserProfile.h"
#include "app/core/AccessibilityIdentifier.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/views/Node.h"

namespace kestrova {

enum class ProfileInformationCategory { resume, language, searchCriteria, experiences };

// resume, language and searchCriteria: what the shortlist needs; experiences stays optional.
const std::vector<ProfileInformationCategory>& requiredProfileInformationCategories();
// The missing categories of a profile, always in the order resume, language, searchCriteria,
// experiences: the first three follow the profile's completion, experiences an empty list.
std::vector<ProfileInformationCategory> missingProfileInformationCategories(const UserProfile& userProfile);

struct ProfileInformationCategoryViewModel {
    ProfileInformationCategory category;
    std::string id;  // title directly followed by subtitle
    std::string iconName;
    std::string title;
    std::string subtitle;
    AccessibilityIdentifier accessibilityId;
    // Where a tap sends the category; none for a row that cannot be tapped.
    std::optional<reactive::PassthroughSubject<ProfileInformationCategory>> actionPS;
    bool isDisabled = true;

    ProfileInformationCategoryViewModel(ProfileInformationCategory category, bool isOnboardingShortlist,
                                        std::optional<reactive::PassthroughSubject<ProfileInformationCategory>> actionPS);

    // Rows are the same row when their texts are.
    bool operator==(const ProfileInformationCategoryViewModel& other) const { return id == other.id; }
};

struct ProfileInformationCategoryView {
    ProfileInformationCategoryViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
