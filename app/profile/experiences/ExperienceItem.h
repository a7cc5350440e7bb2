#pragma once
// One experience of the profile as a row (logo, title, organisation, contract type, period,
// place), the profile's experiences card listing them under an edit button, and the tappable card
// of one experience in the experiences list.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/profile/ProfileInformationCategory.h"
#include "models/SharedModels/Experience.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/views/Node.h"

namespace kestrova {

// A month of an experience as the form stores it (its first instant in universal time), in the
// user's locale as an abbreviated month and a four-digit year. Shown in universal time, the zone
// the month was made in: in the device's zone a student west of it would read the month before.
std::string experienceMonthText(foundation::Date date);

struct ExperienceItemViewModel {
    std::optional<foundation::URL> organizationLogoUrl;
    std::string placeholderImageName = "company_placeholder";
    std::string title;
    std::string organizationName;
    std::string locations;
    std::string duration;
    std::optional<std::string> contractType;
    foundation::UUID id;

    explicit ExperienceItemViewModel(const Experience& experience);
};

struct ExperienceItemView {
    ExperienceItemViewModel viewModel;
    views::Node body() const;
};

struct ExperiencesCardViewModel {
    std::string cardTitle;
    std::string editButtonTitle;
    std::vector<ExperienceItemViewModel> experiences;
    reactive::PassthroughSubject<ProfileInformationCategory> navigation;

    ExperiencesCardViewModel(const std::vector<Experience>& experiences, reactive::PassthroughSubject<ProfileInformationCategory> navigation);
    void edit() const { navigation.send(ProfileInformationCategory::experiences); }
};

struct ExperiencesCardView {
    ExperiencesCardViewModel viewModel;
    views::Node body() const;
};

struct ExperienceCardViewModel {
    ExperienceItemViewModel experienceItemViewModel;
    foundation::UUID id;
    std::function<void(const Experience&)> didSelectExperience;
    Experience experience;
};

struct ExperienceCardView {
    ExperienceCardViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
