/*
 * Declares the tutorial's pager and the container that frames it; both take the same
 * SignupTutorialViewModel from the environment.
 */
#pragma once
#include "app/onboarding/SignupTutorialViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct SignupTutorialView {
    views::EnvironmentObject<SignupTutorialViewModel> viewModel;
    views::Node body() const;
};

struct SignupTutorialViewContainer {
    views::EnvironmentObject<SignupTutorialViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
