#pragma once
// The first screen of every start: the product's icon on design colour 0 while the launch
// decision runs; it hosts the decision's alerts and starts the decision at each appearance.
#include "app/auth/StartViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct StartView {
    views::EnvironmentObject<StartViewModel> viewModel;
    views::Node body() const;
};

struct StartViewContainer {
    views::EnvironmentObject<StartViewModel> viewModel;
    views::Node body() const;
};

// Presents the alert held in the binding; closing it in any way clears the binding.
views::Node presentLaunchAlert(const views::Node& content, views::Binding<std::optional<LaunchAlert>> alert);

}  // namespace kestrova
