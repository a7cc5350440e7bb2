/*
 * Keeps the student's choice of contract types as a list of keys and rebuilds the ticked rows from
 * that list and the shared catalogue. Store states arrive through `apply`, later changes of the
 * saved criteria through `follow`, and taps through `updateSelection`. `confirm` compares the
 * choice with the latest saved criteria and either finishes at once or saves first. Models must
 * come from `make`, which sets up both subscriptions and the shared ownership that
 * `weak_from_this` needs.
 */
#include "app/criteria/ContractTypesViewModel.h"

#include <algorithm>
#include <set>

#include "Analytics/AnalyticsType.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/ui/ErrorBanner.h"
#include "monitoring/attribution/AttributionClient.h"

namespace kestrova {


// The flag changes first, so the handler receives the new value and not the one before the tap.
void ContractTypeCellViewModel::toggle() {
    isSelected.set(!isSelected.get());
    if (selectionHandler) selectionHandler(isSelected.get(), contractType);
}

namespace {

std::vector<std::string> keysOf(const std::vector<SearchCriteria::ContractType>& types) {
    std::vector<std::string> keys;
    for (const auto& type : types) keys.push_back(type.key);
    return keys;
}

}  // namespace

// `selectedContractTypes` reads `criteria` before `searchCriteria` takes it by move. Members are
// initialised in the order of their declaration, not of this list, so `selectedContractTypes` has
// to be declared before `searchCriteria`; otherwise the keys would be read from a moved-from
// value.
ContractTypesViewModel::ContractTypesViewModel(Token, std::shared_ptr<criteria::AvailableSearchCriteriaStore> givenStore,
                                               SearchCriteria criteria, SearchCriteriaCompletionSource givenSource)
    : title(localized("contract_type_search_view_title")),
      nextButtonTitle(localized("next_step_button_title")),
      reloadButtonTitle(localized("reload_button_title")),
      contractTypes(*this),
      alertBannerViewModel(*this, std::nullopt),
      isUpdatingSearchCriteria(*this, false),
      isLoadingAvailableSearchCriteria(*this, true),
      hasToReloadSearchCriteria(*this, false),
      isUserIntercationDisabled(*this, false),
      selectedContractTypes(*this, keysOf(criteria.contractTypes)),
      didFinish(didFinishSubject.eraseToAnyPublisher()),
      searchCriteria(std::move(criteria)),
      store(std::move(givenStore)),
      source(givenSource) {
    // Eight equal rows to fill the screen while loading. Their handler does nothing, so they
    // cannot touch the selection.
    const ContractType placeholder{"1", "Werkstudent [DE]"};
    for (int i = 0; i < 8; ++i) {
        contractTypesPlaceholders.push_back(
            std::make_shared<ContractTypeCellViewModel>(false, placeholder.name, [](bool, const ContractType&) {}, placeholder));
    }
}

std::shared_ptr<ContractTypesViewModel> ContractTypesViewModel::make(std::shared_ptr<criteria::AvailableSearchCriteriaStore> store,
                                                                     SearchCriteria searchCriteria,
                                                                     SearchCriteriaCompletionSource source) {
    auto model = std::make_shared<ContractTypesViewModel>(Token{}, std::move(store), std::move(searchCriteria), source);
    // The store is shared between steps, so a catalogue that is already there is used without a
    // new request. A store in the error state is not asked again here either; that is left to
    // `reload`.
    if (model->store->state->kind() == criteria::AvailableSearchCriteriaStore::State::Kind::loading) model->loadAvailableSearchCriteria();
    std::weak_ptr<ContractTypesViewModel> weak = model;
    model->store->state.publisher()
        .sink([weak](const criteria::AvailableSearchCriteriaStore::State& state) {
            if (auto self = weak.lock()) self->apply(state);
        })
        .store(model->cancellables);
    // From the next change on: the step shows the criteria it was given first.
    criteria_detail::searchCriteriaAsSaved()
        .dropFirst()
        .sink([weak](const criteria_detail::ListAsSaved<SearchCriteria>& criteria) {
            if (auto self = weak.lock()) self->follow(criteria.latest);
        })
        .store(model->cancellables);
    return model;
}

// Takes over types saved elsewhere without losing unsaved ticks. If the step was given A and the
// selection is still A, a newly saved A and B ticks both. If the student has ticked C as well, the
// selection stays A and C, and only the criteria it is compared with move on. Changes are ignored
// while this step's own save runs.
void ContractTypesViewModel::follow(const SearchCriteria& latest) {
    const auto shown = keysOf(searchCriteria.contractTypes);
    const auto now = keysOf(latest.contractTypes);
    if (isUpdatingSearchCriteria.get() || now == shown) return;
    const auto& chosen = selectedContractTypes.get();
    // Compared as sets because unticking and ticking a type again moves its key to the end, which
    // is not a change of choice.
    const bool untouched = std::set(chosen.begin(), chosen.end()) == std::set(shown.begin(), shown.end());
    searchCriteria = latest;
    if (!untouched) return;
    // Must come before the rows are rebuilt, since they take their ticks from this list. Without a
    // catalogue there are no rows to rebuild yet; `apply` makes them from the same list later.
    selectedContractTypes.set(now);
    if (const auto* offered = store->state->availableSearchCriteria()) contractTypes.set(makeCellViewModels(offered->contractTypes));
}

void ContractTypesViewModel::apply(const criteria::AvailableSearchCriteriaStore::State& state) {
    using Kind = criteria::AvailableSearchCriteriaStore::State::Kind;
    alertBannerViewModel.set(std::nullopt);
    isLoadingAvailableSearchCriteria.set(state.kind() == Kind::loading);
    // The catalogue exists in a `success` state only, so loading and error leave the rows as they
    // were.
    if (const auto* offered = state.availableSearchCriteria()) contractTypes.set(makeCellViewModels(offered->contractTypes));
    alertBannerViewModel.set(state.kind() == Kind::error ? std::optional(technicalErrorBanner()) : std::nullopt);
    hasToReloadSearchCriteria.set(state.kind() == Kind::error);
    updateInteraction();
}

void ContractTypesViewModel::updateInteraction() {
    const bool disabled = isUpdatingSearchCriteria.get() || isLoadingAvailableSearchCriteria.get();
    // Sets the value on a real change only, so that observers are not told of an unchanged one.
    if (disabled != isUserIntercationDisabled.get()) isUserIntercationDisabled.set(disabled);
}

// Ticks are matched by key. A selected key that the catalogue does not offer gets no row, yet it
// stays in the selection and is part of the next save.
std::vector<std::shared_ptr<ContractTypeCellViewModel>> ContractTypesViewModel::makeCellViewModels(
    const std::vector<ContractType>& offered) {
    // The model owns the rows and the rows own this handler, so a strong pointer here would keep
    // the model alive for good.
    std::weak_ptr<ContractTypesViewModel> weak = weak_from_this();
    std::vector<std::shared_ptr<ContractTypeCellViewModel>> rows;
    const auto& selected = selectedContractTypes.get();
    for (const auto& type : offered) {
        const bool ticked = std::find(selected.begin(), selected.end(), type.key) != selected.end();
        rows.push_back(std::make_shared<ContractTypeCellViewModel>(
            ticked, type.name,
            [weak](bool isSelected, const ContractType& contractType) {
                if (auto self = weak.lock()) self->updateSelection(isSelected, contractType);
            },
            type));
    }
    return rows;
}

void ContractTypesViewModel::updateSelection(bool isSelected, const ContractType& contractType) {
    // Works on a copy and publishes the finished list once. The order is that of ticking: with A
    // and B selected, unticking A and ticking it again gives B, A.
    auto keys = selectedContractTypes.get();
    if (isSelected) {
        keys.push_back(contractType.key);
    } else {
        std::erase(keys, contractType.key);
    }
    selectedContractTypes.set(std::move(keys));
}

void ContractTypesViewModel::loadAvailableSearchCriteria() { criteria_detail::loadAvailableSearchCriteria(store, cancellables); }

void ContractTypesViewModel::reload() {
    // Set before the request, because the load does not do it: this removes the error and shows
    // the placeholders until the answer comes.
    store->state.set(criteria::AvailableSearchCriteriaStore::State::loading());
    loadAvailableSearchCriteria();
}

// Compares the choice with the newest criteria, finishes at once if they hold the same types, and
// otherwise saves. The step announces its end only after success; a failure shows the banner and
// leaves the selection for another try.
void ContractTypesViewModel::confirm() {
    if (isUpdatingSearchCriteria.get()) return;  // one save at a time
    alertBannerViewModel.set(std::nullopt);
    // The criteria as the student's saves leave them, not the ones this step was shown with: a later
    // step may have saved meanwhile, or still be saving.
    searchCriteria = criteria_detail::latestSearchCriteria();
    const auto saved = keysOf(searchCriteria.contractTypes);
    const auto& chosen = selectedContractTypes.get();
    // Order and duplicates do not count as a change: saved A, B and chosen B, A finish without a
    // save.
    if (std::set(saved.begin(), saved.end()) == std::set(chosen.begin(), chosen.end())) {
        didFinishSubject.send(reactive::Unit{});
        return;
    }
    // Raised before the save so that a second `confirm` returns early and `follow` leaves the
    // selection alone; `updateInteraction` reads the flag and so has to come after it.
    isUpdatingSearchCriteria.set(true);
    updateInteraction();
    // The chosen types in the order chosen, named from the catalogue; only their keys are sent.
    std::vector<SearchCriteria::ContractType> types;
    const auto* offered = store->state->availableSearchCriteria();
    for (const auto& key : chosen) {
        // The name stays empty if the catalogue is absent or does not contain the key.
        SearchCriteria::ContractType type{key, {}, {}};
        if (offered) {
            for (const auto& candidate : offered->contractTypes) {
                if (candidate.key == key) type.name = candidate.name;
            }
        }
        types.push_back(std::move(type));
    }
    std::weak_ptr<ContractTypesViewModel> weak = weak_from_this();
    const auto trackingSource = searchCriteriaTrackingSource(source);
    // The edit holds its own copy of the types and works on the criteria it is handed, not on this
    // model's, so it does not depend on the model being alive.
    criteria_detail::saveSearchCriteria(
        [types](SearchCriteria& criteria) {
            std::vector<SearchCriteria::ContractType> replaced;
            // Types that are already saved keep their saved entry with all its fields. With A and
            // B saved and B and C chosen, the result is the saved B followed by the new C, and A
            // is dropped.
            for (const auto& type : types) {
                const auto kept = std::find_if(criteria.contractTypes.begin(), criteria.contractTypes.end(),
                                               [&](const SearchCriteria::ContractType& saved) { return saved.key == type.key; });
                replaced.push_back(kept != criteria.contractTypes.end() ? *kept : type);
            }
            criteria.contractTypes = std::move(replaced);
        },
        [weak, trackingSource](const UserProfile& profile) {
            // Tracking does not depend on the step still being open; the attribution event is sent
            // only if its client has a `trackEvent` function.
            const auto& env = AppEnvironment::current();
            env.analytics->track(TrackingEvent::searchCriteriaAdded(TrackingEvent::SearchCriteria::contractType, trackingSource));
            if (env.attributionClient->trackEvent) {
                env.attributionClient->trackEvent(AttributionClient::Event::contractSearchedFilled);
            }
            if (auto self = weak.lock()) {
                // Updated before the announcement, so whoever reacts to the end of the step finds
                // the saved criteria here.
                self->searchCriteria = profile.searchCriteria;
                self->didFinishSubject.send(reactive::Unit{});
            }
        },
        [weak](bool failed) {
            auto self = weak.lock();
            if (!self) return;
            // Cleared before `updateInteraction`, which reads it; in the other order the screen
            // would stay disabled.
            self->isUpdatingSearchCriteria.set(false);
            self->updateInteraction();
            self->alertBannerViewModel.set(failed ? std::optional(technicalErrorBanner()) : std::nullopt);
        },
        WritesOnTheirWay::Telling::byScreen("refused_search_criteria_message", "ContractTypesViewModel", "Contract types", weak));
}

void ContractTypesViewModel::trackScreenViewed() const {
    const auto& analytics = AppEnvironment::current().analytics;
    // Depends on the current selection, not on the saved criteria, so unsaved ticks count when the
    // screen appears again.
    analytics->track(TrackingEvent::screenViewed(selectedContractTypes->empty() ? "contract_type_default_search_empty"
                                                                                : "contract_type_default_search_not_empty",
                                                 std::nullopt, std::nullopt));
}

}  // namespace kestrova
