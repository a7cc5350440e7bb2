#pragma once
// The contract type filter: every contract sub-type of the catalogue as a tickable row with its
// match count, a temporary selection, and Confirm that writes it into the criteria.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/search/SearchFiltersStore.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

class ContractTypeFilterViewModel : public reactive::ObservableObject,
                                    public std::enable_shared_from_this<ContractTypeFilterViewModel> {
public:
    class ContractTypeCellViewModel : public reactive::ObservableObject {
    public:
        ContractTypeCellViewModel(std::string title, bool isSelected, ContractCategoryFilter contractType,
                                  std::function<void(const ContractCategoryFilter&, bool)> handler);
        const std::string title;
        reactive::Published<bool> isSelected;
        const ContractCategoryFilter contractType;
        const std::function<void(const ContractCategoryFilter&, bool)> handler;
        void toggleSelection();
    };

    static std::shared_ptr<ContractTypeFilterViewModel> make(const std::vector<ContractCategoryFilter>& contractTypes,
                                                             std::shared_ptr<SearchFiltersStore> store);

    reactive::Published<std::vector<std::shared_ptr<ContractTypeCellViewModel>>> contractTypesCells{*this};
    reactive::Published<std::vector<ContractCategoryFilter>> tmpSelectedContractTypes{*this};
    std::string title;
    std::string confirmButtonTitle;
    std::shared_ptr<SearchFiltersStore> store;

    // Same keys, order aside; duplicates count.
    bool isConfirmButtonDisabled() const;
    void confirm();

private:
    struct Token {};

public:
    ContractTypeFilterViewModel(Token, std::shared_ptr<SearchFiltersStore> store);
};

}  // namespace kestrova
