/*
 * Declares the landing content and the container that wraps it, both taking the same type of view
 * model from the environment.
 */
#pragma once
#include "app/auth/LandingViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct LandingView {
    views::EnvironmentObject<LandingViewModel> viewModel;
    views::Node body() const;
};

struct LandingViewContainer {
    views::EnvironmentObject<LandingViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
