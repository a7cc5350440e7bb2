/*
 * Loads the contract types, shows them as rows that can be ticked, and publishes the type of a row
 * when it becomes ticked. Each value sent on loadSubject starts a request, and its outcome, rows
 * or an error banner, is written to state, which the list view draws. A tap runs the other way:
 * the row's button flips the tick held in its cell, the cell calls the handler that the loaded
 * rows share, and the handler sends the type to the subscribers of selectedItem. The container
 * adds the title and the cancel button, and asks for a load when it appears.
 */
#include "app/profile/experiences/ExperienceContractTypeList.h"

#include "UserProfileService/UserProfileService.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/ui/AsyncContentView.h"
#include "app/ui/ErrorBanner.h"
#include "platform/foundation/UUID.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

using namespace views;
using ContractListId = AccessibilityIdentifier::ExperienceContractTypeListIdentifer;

// The key and name are copied out of the type before it is moved into contractType. This holds
// because members are initialized in the order the class declares them, with contractType last;
// declared earlier, it would leave id and value reading a moved-from object.
ExperienceContractTypeCellViewModel::ExperienceContractTypeCellViewModel(ContractType type, bool selected,
                                                                         std::function<void(bool, const ContractType&)> handler)
    : isSelected(*this, selected), id(type.key), value(type.name), selectionHandler(std::move(handler)), contractType(std::move(type)) {}

// The random key keeps placeholder rows apart, since the list view uses the row's id as the
// identity of its node. The handler does nothing, so a tap on a placeholder publishes no contract
// type.
std::shared_ptr<ExperienceContractTypeCellViewModel> ExperienceContractTypeCellViewModel::mock() {
    return std::make_shared<ExperienceContractTypeCellViewModel>(ContractType{foundation::UUID::random().uuidString(), "This is a mock value"},
                                                                 false, [](bool, const ContractType&) {});
}

void ExperienceContractTypeCellViewModel::toggleSelection() {
    isSelected.set(!isSelected.get());
    // Called after the flip, so the handler receives the new state: true when the tap ticked the
    // row, false when it cleared it. An empty handler is skipped, as calling it would throw.
    if (selectionHandler) selectionHandler(isSelected.get(), contractType);
}

ExperienceContractTypeListViewModel::ExperienceContractTypeListViewModel(std::optional<ContractType> selectedContractType)
    : state(*this), selectedItem(selectedItemSubject_.eraseToAnyPublisher()), title(localized("experiences_contract_type_list_view_title")),
      cancelButtonTitle(localized("button_cancel_title")) {
    // The loading state carries eight placeholder rows for the view to draw before the first
    // answer. No request starts here; that waits for a value on loadSubject.
    ContractTypeRows placeholders;
    for (int i = 0; i < 8; ++i) placeholders.push_back(ExperienceContractTypeCellViewModel::mock());
    state.set(LoadingState<ContractTypeRows>::loading(std::move(placeholders)));
    // The handler captures a copy of the subject instead of this, so a row that outlives the
    // list's view model can still be tapped without reaching a destroyed object.
    auto subject = selectedItemSubject_;
    auto handler = [subject](bool selected, const ContractType& contractType) {
        // A tap on the row that is already ticked arrives here as false and publishes nothing.
        if (selected) subject.send(contractType);
    };
    // The error is caught inside flatMap, on the single request, so a failed load becomes an
    // ordinary error state and the outer subscription lives on to serve the next reload. Caught
    // outside, the first failure would end it. The sink may use this because cancellables_ is the
    // last member declared: it is destroyed first, which ends the subscription before state goes.
    loadSubject.eraseToAnyPublisher()
        .flatMap([selectedContractType, handler](reactive::Unit) {
            // The environment is read for each load, not once in the constructor, so a reload uses
            // the services that are current at that moment.
            const auto& services = AppEnvironment::current().services;
            if (!services->userProfile.getSearchCriteria)
                environmentFieldMissing("services.userProfile.getSearchCriteria");
            auto request = services->userProfile.getSearchCriteria();
            // The rows and the banner are built on the main queue, where the environment is read:
            // the answer arrives on the network's queue.
            return request.receiveOn(AppEnvironment::current().scheduler)
                .map([selectedContractType, handler](const AvailableSearchCriteria& criteria) {
                    // Every load builds new rows and ticks them by comparing with the type the
                    // list was opened with. With B selected, the answer A, B, C gives false, true,
                    // false; with no selection all rows start unticked.
                    ContractTypeRows rows;
                    for (const auto& contractType : criteria.contractTypes) {
                        rows.push_back(std::make_shared<ExperienceContractTypeCellViewModel>(
                            contractType, selectedContractType && *selectedContractType == contractType, handler));
                    }
                    // An answer without contract types is still content, just with no rows; only a
                    // failed request leads to the banner.
                    return LoadingState<ContractTypeRows>::content(std::move(rows));
                })
                .catchError([](const UserProfileServiceError&) {
                    // Whatever the service error was, the same general banner is shown.
                    return reactive::Just(LoadingState<ContractTypeRows>::error(technicalErrorBanner()));
                });
        })
        .sink([this](const LoadingState<ContractTypeRows>& next) { state.set(next); })
        .store(cancellables_);
}

Node ExperienceContractTypeListView::body() const {
    const auto model = viewModel.get();
    // The closures below hold the model weakly, so a view kept alive by the screen does not keep
    // the model alive as well.
    std::weak_ptr<ExperienceContractTypeListViewModel> weak = model;
    AsyncContentView<ContractTypeRows> content{
        bind(model, &ExperienceContractTypeListViewModel::state),
        [weak] {
            if (auto self = weak.lock()) self->loadSubject.send(reactive::Unit{});
        },
        [weak](const ContractTypeRows& rows) {
            std::vector<Node> items{Divider().background(lumaform::designColor(14))};
            for (const auto& row : rows) {
                std::weak_ptr<ExperienceContractTypeCellViewModel> weakRow = row;
                items.push_back(accessibilityIdentifier(lumaform::MainButton(row->value,
                                                                             lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                                                             Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                                                             [weakRow, weak] {
                                                                                 // The toggle comes before the redraw because the
                                                                                 // check style below reads isSelected while the list
                                                                                 // is rebuilt. It may also publish the choice and so
                                                                                 // close the sheet, which is why the model is locked
                                                                                 // afresh afterwards.
                                                                                 if (auto cell = weakRow.lock()) cell->toggleSelection();
                                                                                 // The ticks live in the rows: redraw the list.
                                                                                 if (auto self = weak.lock()) self->state.set(self->state.get());
                                                                             })
                                                            .apply(lumaform::CheckCellButtonStyle(row->isSelected.get())),
                                                        AccessibilityIdentifier::experienceContractType(ContractListId::contractTypeCell))
                                    .id(row->id));
            }
            return ScrollView(VStack(Alignment::center, 0, std::move(items)), true, true);
        }};
    return Node(content).apply(lumaform::applyBackgroundStyle());
}

Node ExperienceContractTypeListViewContainer::body() const {
    const auto model = viewModel.get();
    const auto mode = presentationMode.get();
    std::weak_ptr<ExperienceContractTypeListViewModel> weak = model;
    // Cancelling only dismisses the sheet; nothing is sent on selectedItem, so the form hears of
    // no change.
    auto cancel = accessibilityIdentifier(Button(TextVerbatim(model->cancelButtonTitle)
                                                     .apply(lumaform::typography(lumaform::Typography::navigation, lumaform::FontWeight(2)))
                                                     .foregroundColor(lumaform::designColor(7)),
                                                 [mode] { mode.dismiss(); }),
                                          AccessibilityIdentifier::experienceContractType(ContractListId::cancelButton));
    return NavigationView(Node(ExperienceContractTypeListView{})
                              .navigationTitle(model->title)
                              .navigationBarTitleDisplayMode("inline")
                              .toolbar(ToolbarPlacement::leading, std::move(cancel))
                              .onAppear([weak] {
                                  if (auto self = weak.lock()) self->loadSubject.send(reactive::Unit{});
                              }));
}

}  // namespace kestrova
