#pragma once
// The sign-up profile form as the student sees it: names, country and level of study, courses,
// graduation year on a wheel, the terms, and the sign-up button kept at the bottom outside the
// scrolling form. The pickers open as sheets; the container adds the help button.
#include "app/onboarding/SignupProfilViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct SignupProfilView {
    views::EnvironmentObject<SignupProfilViewModel> viewModel;
    // Raised by the terms text as it measures itself; never lowered.
    views::State<double> termsAndConditionsHeight{30};
    views::Node body() const;
};

struct SignupProfilViewContainer {
    views::EnvironmentObject<SignupProfilViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
