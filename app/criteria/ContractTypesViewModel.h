#pragma once
// The first step of the job-search criteria flow: the contract types the platform offers, those
// already saved ticked; going on saves a changed choice into the profile's criteria.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NavigationRouter/NavigationAction.h"
#include "UserProfileService/SearchCriteria.h"
#include "app/criteria/AvailableSearchCriteriaStore.h"
#include "models/SharedModels/ContractType.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

// One offered contract type, ticked or not.
class ContractTypeCellViewModel : public reactive::ObservableObject {
public:
    using SelectionHandler = std::function<void(bool isSelected, const ContractType& contractType)>;
    ContractTypeCellViewModel(bool isSelected, std::string name, SelectionHandler selectionHandler, ContractType contractType)
        : isSelected(*this, isSelected), name(std::move(name)), selectionHandler(std::move(selectionHandler)),
          contractType(std::move(contractType)) {}

    reactive::Published<bool> isSelected;
    std::string name;
    SelectionHandler selectionHandler;
    ContractType contractType;

    // Flips the tick, then tells the handler.
    void toggle();
};

class ContractTypesViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<ContractTypesViewModel> {
public:
    // Loads the catalogue when the store is still `loading`.
    static std::shared_ptr<ContractTypesViewModel> make(std::shared_ptr<criteria::AvailableSearchCriteriaStore> store,
                                                        SearchCriteria searchCriteria, SearchCriteriaCompletionSource source);

    std::string title;
    std::string nextButtonTitle;
    std::string reloadButtonTitle;
    reactive::Published<std::vector<std::shared_ptr<ContractTypeCellViewModel>>> contractTypes;
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> alertBannerViewModel;
    reactive::Published<bool> isUpdatingSearchCriteria;
    reactive::Published<bool> isLoadingAvailableSearchCriteria;
    reactive::Published<bool> hasToReloadSearchCriteria;
    reactive::Published<bool> isUserIntercationDisabled;
    reactive::Published<std::vector<std::string>> selectedContractTypes;
    std::vector<std::shared_ptr<ContractTypeCellViewModel>> contractTypesPlaceholders;
    reactive::PassthroughSubject<reactive::Unit> didFinishSubject;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didFinish;
    // The criteria last known to be saved.
    SearchCriteria searchCriteria;
    std::shared_ptr<criteria::AvailableSearchCriteriaStore> store;
    SearchCriteriaCompletionSource source;

    bool isNextButtonEnabled() const { return !selectedContractTypes->empty() && !contractTypes->empty(); }

    void confirm();
    void loadAvailableSearchCriteria();
    // The reload button: back to `loading` for every step of the flow, then a new request.
    void reload();
    void trackScreenViewed() const;
    void updateSelection(bool isSelected, const ContractType& contractType);

private:
    struct Token {};

public:
    ContractTypesViewModel(Token, std::shared_ptr<criteria::AvailableSearchCriteriaStore> store, SearchCriteria searchCriteria,
                           SearchCriteriaCompletionSource source);

private:
    std::vector<std::shared_ptr<ContractTypeCellViewModel>> makeCellViewModels(const std::vector<ContractType>& offered);
    void apply(const criteria::AvailableSearchCriteriaStore::State& state);
    void updateInteraction();
    // The criteria as her saves leave them changed (a save of another screen queued, answered or
    // refused): the ticks follow while she has not changed them and no save of this step is on its way.
    void follow(const SearchCriteria& latest);

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
