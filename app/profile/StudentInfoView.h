#pragma once
// The header of the profile page: the student's full name, the school with the graduation year,
// and the button that opens the profile editing screen.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/profile/ProfileNavigationAction.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

class UserProfile;

struct StudentInformations {
    std::optional<std::string> lastName;
    std::optional<std::string> firstName;
    std::string schoolName;
    std::optional<std::int64_t> yearOfGraduation;

    static StudentInformations of(const UserProfile& profile);
    bool operator==(const StudentInformations&) const = default;
};

class StudentInfoViewModel : public reactive::ObservableObject {
public:
    // Each value replaces both texts, on the thread it arrives on.
    explicit StudentInfoViewModel(reactive::AnyPublisher<StudentInformations, reactive::Never> informations);

    reactive::Published<std::string> name;
    reactive::Published<std::string> school;
    std::string editButtonTitle;
    reactive::PassthroughSubject<ProfileNavigationAction> didTapEditProfilePublisher;
    reactive::AnyPublisher<ProfileNavigationAction, reactive::Never> didTapEditProfile;

    void editProfile() const;

    // The full name for the current locale, the given and family names as far as they exist.
    static std::string formattedName(const StudentInformations& informations);
    // The school name alone, or followed by " · " and the year's digits.
    static std::string schoolLine(const StudentInformations& informations);
};

struct StudentInfoView {
    views::ObservedObject<StudentInfoViewModel> viewModel;
    views::Node body() const;

    // The shortlist onboarding's warning of how much required information is missing.
    static std::string missingInfoWarningMessage(std::int64_t count);
};

}  // namespace kestrova
