/*
 * Keeps a temporary selection of contract types, separate from the store until confirm() copies it
 * there. make() loads the stored types, builds the cells ticked to match, and gives them a handler
 * that adds or removes a type at each toggle. The confirm button compares the two selections to
 * decide whether there is anything to write.
 */
#include "app/search/filters/ContractTypeFilterViewModel.h"

#include <algorithm>

#include "app/core/Localized.h"
#include "app/search/SearchSupport.h"
#include "app/search/filters/FilterScreenParts.h"

namespace kestrova {

using Cell = ContractTypeFilterViewModel::ContractTypeCellViewModel;

Cell::ContractTypeCellViewModel(std::string givenTitle, bool selected, ContractCategoryFilter type,
                                std::function<void(const ContractCategoryFilter&, bool)> givenHandler)
    : title(std::move(givenTitle)), isSelected(*this, selected), contractType(std::move(type)), handler(std::move(givenHandler)) {}

// Flips the flag first, so the handler receives the new state.
void Cell::toggleSelection() {
    isSelected.set(!isSelected.get());
    if (handler) handler(contractType, isSelected.get());
}

ContractTypeFilterViewModel::ContractTypeFilterViewModel(Token, std::shared_ptr<SearchFiltersStore> givenStore)
    : title(localized("search_filter_contract_view_title")),
      confirmButtonTitle(localized("confirm_button_title")),
      store(std::move(givenStore)) {}

std::shared_ptr<ContractTypeFilterViewModel> ContractTypeFilterViewModel::make(
    const std::vector<ContractCategoryFilter>& contractTypes, std::shared_ptr<SearchFiltersStore> store) {
    auto model = std::make_shared<ContractTypeFilterViewModel>(Token{}, std::move(store));
    // Comes before the cells are built, since their ticks are read from this selection. The store
    // must not be null here.
    model->tmpSelectedContractTypes.set(model->store->searchCriterias->contractTypes);
    // The model owns the cells and the cells own the handler, so a shared pointer here would keep
    // all of them alive.
    std::weak_ptr<ContractTypeFilterViewModel> weak = model;
    auto handler = [weak](const ContractCategoryFilter& type, bool selected) {
        auto self = weak.lock();
        if (!self) return;
        auto selection = self->tmpSelectedContractTypes.get();
        if (selected) {
            selection.push_back(type);
        } else {
            // Removes every equal entry, so a type stored twice is gone after one untick.
            std::erase(selection, type);
        }
        self->tmpSelectedContractTypes.set(std::move(selection));
    };
    std::vector<std::shared_ptr<Cell>> cells;
    const auto& selection = model->tmpSelectedContractTypes.get();
    for (const auto& parent : contractTypes) {
        // The parents give no row of their own; a parent without sub-categories adds nothing to
        // the list.
        for (const auto& sub : parent.subCategories) {
            const bool selected = std::find(selection.begin(), selection.end(), sub) != selection.end();
            cells.push_back(std::make_shared<Cell>(search_detail::countedText(sub.name, sub.matchCount), selected, sub, handler));
        }
    }
    model->contractTypesCells.set(std::move(cells));
    return model;
}

// Disabled while the selection matches the stored one, whatever the order. With A and B stored,
// unticking A and ticking it again leaves B, A; sorting both copies by key makes them equal again.
// Two empty selections also match.
bool ContractTypeFilterViewModel::isConfirmButtonDisabled() const {
    auto chosen = tmpSelectedContractTypes.get();
    auto stored = store->searchCriterias->contractTypes;
    if (chosen.size() != stored.size()) return false;
    auto byKey = [](const ContractCategoryFilter& a, const ContractCategoryFilter& b) { return a.key < b.key; };
    std::sort(chosen.begin(), chosen.end(), byKey);
    std::sort(stored.begin(), stored.end(), byKey);
    return chosen == stored;
}

void ContractTypeFilterViewModel::confirm() {
    auto chosen = tmpSelectedContractTypes.get();
    // Moves from the local copy, so the temporary selection keeps its values after confirming.
    store->update([&](SearchCriterias& criterias) { criterias.contractTypes = std::move(chosen); });
}

}  // namespace kestrova
