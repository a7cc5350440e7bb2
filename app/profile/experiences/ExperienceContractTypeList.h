#pragma once
// The contract type sheet of the experience form: the contract types the platform offers, loaded
// on each appearance and reload, with the experience's current one ticked; a tap on an unticked
// row publishes its contract type (the form then closes the sheet).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/LoadingState.h"
#include "models/SharedModels/ContractType.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

class ExperienceContractTypeCellViewModel : public reactive::ObservableObject {
public:
    ExperienceContractTypeCellViewModel(ContractType contractType, bool isSelected, std::function<void(bool, const ContractType&)> selectionHandler);
    // A placeholder row while the list loads: a new key each time.
    static std::shared_ptr<ExperienceContractTypeCellViewModel> mock();

    reactive::Published<bool> isSelected;
    std::string id;
    std::string value;
    std::function<void(bool, const ContractType&)> selectionHandler;
    ContractType contractType;

    // The row's tap: inverts the tick and reports the new state.
    void toggleSelection();
};

using ContractTypeRows = std::vector<std::shared_ptr<ExperienceContractTypeCellViewModel>>;

class ExperienceContractTypeListViewModel : public reactive::ObservableObject {
public:
    explicit ExperienceContractTypeListViewModel(std::optional<ContractType> selectedContractType);

private:
    reactive::PassthroughSubject<ContractType> selectedItemSubject_;

public:
    reactive::Published<LoadingState<ContractTypeRows>> state;
    reactive::AnyPublisher<ContractType, reactive::Never> selectedItem;
    std::string title;
    std::string cancelButtonTitle;
    // One value asks for a load; each starts its own request.
    reactive::PassthroughSubject<reactive::Unit> loadSubject;

private:
    reactive::SubscriptionBag cancellables_;
};

struct ExperienceContractTypeListView {
    views::EnvironmentObject<ExperienceContractTypeListViewModel> viewModel;
    views::Node body() const;
};

struct ExperienceContractTypeListViewContainer {
    views::EnvironmentObject<ExperienceContractTypeListViewModel> viewModel;
    views::Environment<views::PresentationMode> presentationMode{&views::EnvironmentValues::presentationMode};
    views::Node body() const;
};

}  // namespace kestrova
