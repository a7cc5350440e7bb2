/*
 * Shows the contract types as one flat list of check-mark rows above a confirm button, with no
 * bottom sheet. A tap on a row goes to its cell, which updates the model's temporary selection,
 * and the confirm button hands that selection to the store.
 */
#include "app/search/filters/ContractTypeFilterView.h"

#include <algorithm>

#include "app/core/Localized.h"
#include "app/search/SearchSupport.h"
#include "app/search/filters/FilterScreenParts.h"

namespace kestrova {

using namespace views;
using ContractId = AccessibilityIdentifier::ContractFilterAccessibilityIdentifier;

Node ContractTypeFilterView::body() const {
    auto model = viewModel.get();
    std::vector<Node> rows;
    for (const auto& cell : model->contractTypesCells.get()) {
        // The closure shares ownership of the cell, so a tap still has a valid target if the model
        // has replaced its list. The cell's address serves as the row's id.
        rows.push_back(search_detail::checkmarkRow(cell->title, cell->isSelected.get(), [cell] { cell->toggleSelection(); },
                                                   AccessibilityIdentifier::contractTypeFilter(ContractId::cellItem))
                           .id(std::to_string(reinterpret_cast<std::uintptr_t>(cell.get()))));
    }
    // The confirm action does not keep the model alive; once the model is gone, it does nothing.
    std::weak_ptr<ContractTypeFilterViewModel> weak = model;
    return search_detail::filterScreen(std::move(rows), model->confirmButtonTitle, model->isConfirmButtonDisabled(),
                                       [weak] {
                                           if (auto self = weak.lock()) self->confirm();
                                       },
                                       AccessibilityIdentifier::contractTypeFilter(ContractId::confirmButton));
}

Node ContractTypeFilterViewContainer::body() const {
    return search_detail::pushedFilterScreen(Node(ContractTypeFilterView{}), viewModel->title);
}

}  // namespace kestrova
