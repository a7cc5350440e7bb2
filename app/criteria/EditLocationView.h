#pragma once
// The edit-location screen: the place row (a tap searches another place), the delete button,
// the error banner and the place search sheet.
#include "app/criteria/EditLocationViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct EditLocationView {
    views::EnvironmentObject<EditLocationViewModel> viewModel;
    views::Node body() const;
};

struct EditLocationViewContainer {
    views::EnvironmentObject<EditLocationViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
