#pragma once
// The contract-types step: the offered types as ticked rows (placeholders under a shimmer while
// they load, a banner and a reload button when that failed) and the next button.
#include "app/criteria/ContractTypesViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct ContractTypesView {
    views::EnvironmentObject<ContractTypesViewModel> viewModel;
    views::Node body() const;
};

// The hosted screen: the step with the navigation bar shown.
struct ContractTypesViewContainer {
    views::EnvironmentObject<ContractTypesViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
