#pragma once
// The walkthrough panel the job details screen lays over its content: at the bottom of the screen,
// a pager of the two pages (title, a drawn copy of the screen's icon bar with the explained icon
// animated, description) above the button that moves on and finishes.
#include <memory>

#include "app/jobdetails/WalkthroughStepViewModel.h"
#include "app/jobdetails/WalkthroughViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct WalkthroughNavBarView {
    WalkthroughNavBarViewModel viewModel;
    views::Node body() const;
};

struct WalkthroughStepView {
    WalkthroughStepViewModel viewModel;
    views::Node body() const;
};

struct WalkthroughView {
    views::ObservedObject<WalkthroughViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
