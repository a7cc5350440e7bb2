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

}  // namespace kestrova
