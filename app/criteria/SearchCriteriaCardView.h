/*
 * Declares the view that turns a shared card view model into nodes.
 */
#pragma once
#include "app/criteria/SearchCriteriaCardViewModel.h"
#include "platform/views/Node.h"

namespace kestrova {

struct SearchCriteriaCardView {
    std::shared_ptr<SearchCriteriaCardViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
