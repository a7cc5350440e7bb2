/*
 * Declares the contract type list and the container that puts it on a pushed screen, both taking
 * the same model from the environment.
 */
#pragma once
#include "app/search/filters/ContractTypeFilterViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct ContractTypeFilterView {
    views::EnvironmentObject<ContractTypeFilterViewModel> viewModel;
    views::Node body() const;
};

struct ContractTypeFilterViewContainer {
    views::EnvironmentObject<ContractTypeFilterViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
