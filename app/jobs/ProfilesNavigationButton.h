#pragma once
// The entry to the profile from a tab's header: the student's avatar (complete or not), and
// for a school running its own career centre on the platform, the school's logo, whose tap asks
// for the school partnership. The hosting screen creates the model with its title and shows it.
#include <optional>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

class ProfilesNavigationButtonViewModel : public reactive::ObservableObject {
public:
    explicit ProfilesNavigationButtonViewModel(std::string title);

    reactive::Published<std::optional<foundation::URL>> carrerCenterLogoURL;
    reactive::Published<std::string> profileImageName;
    std::string title;
    reactive::PassthroughSubject<reactive::Unit> presentEnhancedSchoolSubject;
    // One value per tap on the school logo.
    reactive::AnyPublisher<reactive::Unit, reactive::Never> presentEnhancedSchool;
    std::string schoolPlaceholderName = "school_placeholder";

    // The avatar's action: the profile, through the router.
    void openProfile() const;
};

struct ProfilesNavigationButtonView {
    views::ObservedObject<ProfilesNavigationButtonViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
