#pragma once
// The shortlist onboarding screen: the title, how many required items are missing, the items
// already done, the missing ones as cards that open their flow, and the save button while the
// model shows it. The bar has no back button: the flow ends through the model or its children.
#include "app/shortlist/OnBoardingShortlistViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct OnBoardingShortlistView {
    views::EnvironmentObject<OnBoardingShortlistViewModel> viewModel;
    views::Node body() const;
};

struct OnBoardingShortlistViewContainer {
    views::EnvironmentObject<OnBoardingShortlistViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
