#pragma once
// The start-date step's screen: the month field whose keyboard is the month wheel, the error
// banner of a failed save, and the confirm button.
#include <memory>

#include "app/criteria/BeginningDateViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct BeginningDateView {
    views::EnvironmentObject<BeginningDateViewModel> viewModel;
    views::Node body() const;
};

struct BeginningDateViewContainer {
    views::EnvironmentObject<BeginningDateViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
