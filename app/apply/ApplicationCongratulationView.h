#pragma once
// The congratulation screen's content, and its container (navigation title, no back button).
#include "app/apply/ApplicationCongratulationViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct ApplicationCongratulationView {
    views::EnvironmentObject<ApplicationCongratulationViewModel> viewModel;
    views::Node body() const;
};

struct ApplicationCongratulationViewContainer {
    views::EnvironmentObject<ApplicationCongratulationViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
