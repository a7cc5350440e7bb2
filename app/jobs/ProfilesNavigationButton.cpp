#include "app/jobs/ProfilesNavigationButton.h"

#include "NavigationRouter/NavigationRouter.h"
#include "UserProfileService/ProfileCompletion.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/ui/RemoteLogo.h"
#include "platform/reactive/Empty.h"
#include "platform/views/AsyncImage.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

ProfilesNavigationButtonViewModel::ProfilesNavigationButtonViewModel(std::string headerTitle)
    : carrerCenterLogoURL(*this, std::nullopt), profileImageName(*this, "avatar_complete"), title(std::move(headerTitle)) {
    presentEnhancedSchool = presentEnhancedSchoolSubject;
    // Both pipelines assign into this model's own properties and end with it; no hop, so a
    // signed-in profile is applied before this returns.
    // Only an intranet school shows its logo: a profile of another school takes it away.
    signedInProfiles()
        .map([](const UserProfile& profile) { return profile.school.intranet ? profile.school.logoUrl : std::nullopt; })
        .removeDuplicates()
        .assign(carrerCenterLogoURL);
    signedInProfiles()
        .map([](const UserProfile& profile) { return ProfileCompletion(profile).isCompleted(); })
        .removeDuplicates()
        .map([](bool complete) { return std::string(complete ? "avatar_complete" : "avatar_uncomplete"); })
        .assign(profileImageName);
}

void ProfilesNavigationButtonViewModel::openProfile() const {
    const auto& router = AppEnvironment::current().router;
    // Built in place: moving the empty payload's variant here trips GCC's uninitialized-use
    // analysis at -O1.
    std::optional<NavigationAction> profile;
    profile.emplace(NavigationAction::profile());
    router->navigate(*profile);
}

views::Node ProfilesNavigationButtonView::body() const {
    using namespace views;
    using Id = AccessibilityIdentifier::ProfilesNavigationButtonIdentifier;
    const auto model = viewModel.get();
    std::vector<Node> buttons;
    if (const auto& logo = model->carrerCenterLogoURL.get()) {
        // Through the one logo rule: only a web address with a host is loaded.
        auto image = remoteLogo(*logo, model->schoolPlaceholderName).transition(Transition::opacity()).animation(Animation::easeInOut(0.3));
        const auto subject = model->presentEnhancedSchoolSubject;
        auto button = Button(image.frame(32, 32).apply(clipShape(RoundedRectangle(4))), [subject] { subject.send(); })
                          .accessibilityLabel(localized("accessibility_school_partnership_button"));
        buttons.push_back(accessibilityIdentifier(button, AccessibilityIdentifier::profilesNavigationButton(Id::schoolEnhancedButton)));
    }
    const std::weak_ptr<ProfilesNavigationButtonViewModel> weak = model;
    auto avatar = Button(Image(model->profileImageName.get()).resizable().frame(32, 32), [weak] {
        if (auto self = weak.lock()) self->openProfile();
    });
    avatar = avatar.accessibilityLabel(localized("accessibility_profile_button"));
    buttons.push_back(accessibilityIdentifier(avatar, AccessibilityIdentifier::profilesNavigationButton(Id::profileButton)));
    return HStack(Alignment::center, 16, std::move(buttons));
}

}  // namespace kestrova
