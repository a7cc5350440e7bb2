/*
 * Keeps the choice of job categories and saves it into the profile's criteria. The store's
 * catalogue becomes rows of cells; a tick runs from the cell through its group's handler to
 * select, which updates selectedCategories. That list of ids is what counts: the rows are rebuilt
 * from it, and confirm compares it with the latest criteria and saves it when it differs. Saves
 * made elsewhere come in through follow, which leaves a choice in progress alone. Instances come
 * from make, because the subscriptions and weak_from_this need a model already owned by a shared
 * pointer.
 */
#include "app/criteria/JobCategoryViewModel.h"

#include <algorithm>

#include "Analytics/AnalyticsType.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/ui/ErrorBanner.h"

namespace kestrova {


namespace {

// The order is kept, and the comparisons made with the result depend on it. With A, B saved,
// unticking A and ticking it again gives B, A, which confirm takes for a change and saves.
std::vector<foundation::UUID> idsOf(const std::vector<SearchCriteria::PositionCategory>& categories) {
    std::vector<foundation::UUID> ids;
    for (const auto& category : categories) ids.push_back(category.id);
    return ids;
}

// The name of a category or sub-category of the catalogue; empty for one it does not offer.
std::string nameIn(const std::vector<PositionCategory>& catalogue, const foundation::UUID& id) {
    for (const auto& group : catalogue) {
        // The group's own id is tried too, since a category without sub-categories is chosen under
        // that id.
        if (group.positionCategoryId == id) return group.name;
        for (const auto& sub : group.subCategories) {
            if (sub.positionCategoryId == id) return sub.name;
        }
    }
    return {};
}

}  // namespace

void JobCategoryViewModel::SheetCellViewModel::toggle() {
    // The tick changes before the handler runs, because the group counts the ticks in it to choose
    // its header title.
    isSelected.set(!isSelected.get());
    if (handler) handler(category, isSelected.get());
}

JobCategoryViewModel::CategoryCellViewModel::CategoryCellViewModel(const PositionCategory& category,
                                                                   const std::vector<foundation::UUID>& selected, Handler handler)
    : title(category.name), buttonTitle(*this), cellViewModels(*this), choosesItself_(category.subCategories.empty()) {
    std::vector<std::shared_ptr<SheetCellViewModel>> cells;
    // Holds the category as its own single entry, so that both kinds of group go through the same
    // loop below.
    std::vector<PositionCategory> itself;
    if (choosesItself_) itself.push_back(category);
    for (const auto& sub : choosesItself_ ? itself : category.subCategories) {
        const bool ticked = std::find(selected.begin(), selected.end(), sub.positionCategoryId) != selected.end();
        // The group hears every change first (its header title), then the step.
        cells.push_back(std::make_shared<SheetCellViewModel>(
            sub.name, ticked, sub, [this, handler](const PositionCategory& subCategory, bool isSelected) {
                updateButtonTitle();
                if (handler) handler(subCategory, isSelected);
            }));
    }
    // The cells must be in place before the title is worked out: with none, 0 of 0 would count as
    // all selected.
    cellViewModels.set(std::move(cells));
    updateButtonTitle();
}

// Counted afresh at each call, so no stored number has to be kept in step with the cells.
std::size_t JobCategoryViewModel::CategoryCellViewModel::selectedCount() const {
    return static_cast<std::size_t>(std::count_if(cellViewModels->begin(), cellViewModels->end(),
                                                  [](const auto& cell) { return cell->isSelected.get(); }));
}

void JobCategoryViewModel::CategoryCellViewModel::updateButtonTitle() {
    // With four of five ticked the button offers to select all; with five of five, to deselect
    // all.
    buttonTitle.set(localized(selectedCount() == cellViewModels->size() ? "deselect_all_button_title" : "select_all_button_title"));
}

void JobCategoryViewModel::CategoryCellViewModel::toggleAll() {
    // Decided before the loop, which changes the very ticks being counted. Two of five ticked
    // gives false, so all five end up on; five of five gives true, and all go off.
    const bool allSelected = selectedCount() == cellViewModels->size();
    for (const auto& cell : cellViewModels.get()) {
        cell->isSelected.set(!allSelected);
        // Cells that were already in the wanted state are reported as well; select copes with that
        // by not adding an id twice.
        if (cell->handler) cell->handler(cell->category, !allSelected);
    }
    // allSelected describes the ticks before the loop, so the two titles stand the other way round
    // than in updateButtonTitle.
    buttonTitle.set(localized(allSelected ? "select_all_button_title" : "deselect_all_button_title"));
}

JobCategoryViewModel::JobCategoryViewModel(Token, std::shared_ptr<criteria::AvailableSearchCriteriaStore> givenStore, SearchCriteria savedCriteria,
                                           SearchCriteriaCompletionSource givenSource)
    : cellViewModels(*this),
      selectedCategoryViewModel(*this, nullptr),
      alertBannerViewModel(*this, std::nullopt),
      isSavingCriteria(*this, false),
      selectedCategories(*this, idsOf(savedCriteria.positionCategories)),
      title(localized("job_category_search_view_title")),
      nextStepButtonTitle(localized("next_step_button_title")),
      reloadButtonTitle(localized("reload_button_title")),
      didFinish(didFinishSubject.eraseToAnyPublisher()),
      searchCriteria(std::move(savedCriteria)),
      store(std::move(givenStore)),
      source(givenSource) {
    // A made-up category to fill the rows while the catalogue loads. Its handler is empty, so its
    // id cannot get into selectedCategories.
    const PositionCategory placeholder{*foundation::UUID::fromString("85ad337b-bdb9-4823-85fd-fb118bc80264"), "IT & Digital", {}};
    auto cell = std::make_shared<CategoryCellViewModel>(placeholder, std::vector<foundation::UUID>{},
                                                        [](const PositionCategory&, bool) {});
    // All ten entries point to one and the same cell, which is enough as long as none of them is
    // ever ticked.
    cellViewModelsPlaceholder.assign(10, cell);
}

std::shared_ptr<JobCategoryViewModel> JobCategoryViewModel::make(std::shared_ptr<criteria::AvailableSearchCriteriaStore> store,
                                                                 SearchCriteria searchCriteria, SearchCriteriaCompletionSource source) {
    auto model = std::make_shared<JobCategoryViewModel>(Token{}, std::move(store), std::move(searchCriteria), source);
    // A store that is already loaded or has failed is not asked again here; after a failure the
    // next request comes from reload.
    if (model->store->state->kind() == criteria::AvailableSearchCriteriaStore::State::Kind::loading) model->loadAvailableSearchCriteria();
    // The model owns these subscriptions through cancellables, so a strong pointer in their
    // closures would keep it alive for good.
    std::weak_ptr<JobCategoryViewModel> weak = model;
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

void JobCategoryViewModel::follow(const SearchCriteria& latest) {
    const auto shown = idsOf(searchCriteria.positionCategories);
    const auto now = idsOf(latest.positionCategories);
    // While a save of this step is under way nothing is taken over; its success handler stores the
    // criteria from the returned profile.
    if (isSavingCriteria.get() || now == shown) return;
    // Say A is saved and ticked, and another save makes it A, B: the ticks become A, B. Had C been
    // ticked as well, only searchCriteria would move on and the ticks would stay A, C.
    const bool untouched = selectedCategories.get() == shown && !isSheetPresented();
    searchCriteria = latest;
    if (!untouched) return;
    selectedCategories.set(now);
    // The cells carry their own ticks, so the rows are rebuilt to show the new ids. Without a
    // catalogue the ids wait in selectedCategories until showRows runs.
    if (const auto* catalogue = store->state->availableSearchCriteria()) showRows(*catalogue);
}

void JobCategoryViewModel::apply(const criteria::AvailableSearchCriteriaStore::State& state) {
    using Kind = criteria::AvailableSearchCriteriaStore::State::Kind;
    // Any state other than an error also clears the banner, so a reload takes the old one away.
    alertBannerViewModel.set(state.kind() == Kind::error ? std::optional(technicalErrorBanner()) : std::nullopt);
    // A state without a catalogue leaves the existing rows untouched.
    if (const auto* catalogue = state.availableSearchCriteria()) showRows(*catalogue);
}

void JobCategoryViewModel::showRows(const AvailableSearchCriteria& catalogue) {
    // The rows take the current choice, not the one the step opened with: the ticks shown are
    // then what a confirmation saves, even when the catalogue arrives again after changes.
    std::weak_ptr<JobCategoryViewModel> weak = weak_from_this();
    std::vector<std::shared_ptr<CategoryCellViewModel>> rows;
    for (const auto& group : catalogue.positionCategories) {
        rows.push_back(std::make_shared<CategoryCellViewModel>(group, selectedCategories.get(),
                                                               [weak](const PositionCategory& sub, bool isSelected) {
                                                                   if (auto self = weak.lock()) self->select(sub, isSelected);
                                                               }));
    }
    cellViewModels.set(std::move(rows));
}

void JobCategoryViewModel::select(const PositionCategory& subCategory, bool isSelected) {
    // Worked on as a copy and set once, so observers do not see a half-made change.
    auto ids = selectedCategories.get();
    const auto& id = subCategory.positionCategoryId;
    if (isSelected) {
        // Select all reports ticked cells too: with A chosen in a group of A and B, A is skipped
        // and B appended, giving A, B.
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    } else {
        std::erase(ids, id);
    }
    selectedCategories.set(std::move(ids));
}

void JobCategoryViewModel::setSheetPresented(bool presented) {
    if (!presented) selectedCategoryViewModel.set(nullptr);
}

void JobCategoryViewModel::tapCategory(const std::shared_ptr<CategoryCellViewModel>& group) {
    if (!group) return;
    if (group->choosesItself()) {
        // The group has one cell here, so toggling all simply flips it: 1 of 1 goes off, 0 of 1
        // goes on.
        group->toggleAll();
    } else {
        selectedCategoryViewModel.set(group);
    }
}

void JobCategoryViewModel::loadAvailableSearchCriteria() { criteria_detail::loadAvailableSearchCriteria(store, cancellables); }

void JobCategoryViewModel::reload() {
    // The state goes back to loading before the request starts, so the placeholders replace the
    // error at once.
    store->state.set(criteria::AvailableSearchCriteriaStore::State::loading());
    loadAvailableSearchCriteria();
}

void JobCategoryViewModel::trackScreenViewed() const {
    const auto& analytics = AppEnvironment::current().analytics;
    // Reports whether there was a choice when the screen appeared; later ticks send nothing from
    // here.
    analytics->track(TrackingEvent::screenViewed(
        selectedCategories->empty() ? "function_default_search_empty" : "function_default_search_not_empty", std::nullopt, std::nullopt));
}

void JobCategoryViewModel::confirm() {
    if (isSavingCriteria.get()) return;  // one save at a time
    // The criteria as the student's saves leave them, not the ones this step was shown with: a later
    // step may have saved meanwhile, or still be saving.
    searchCriteria = criteria_detail::latestSearchCriteria();
    // Nothing to save when the ids match in the same order: the step finishes without a request
    // and without the tracking event.
    if (idsOf(searchCriteria.positionCategories) == selectedCategories.get()) {
        didFinishSubject.send(reactive::Unit{});
        return;
    }
    alertBannerViewModel.set(std::nullopt);
    // Raised before the save starts, so that follow ignores whatever change of the criteria this
    // save itself brings.
    isSavingCriteria.set(true);
    // The chosen categories in the order chosen, named from the catalogue; only their ids are sent.
    std::vector<SearchCriteria::PositionCategory> categories;
    const auto* catalogue = store->state->availableSearchCriteria();
    // A chosen id that the catalogue does not offer is still sent, with an empty name; it has no
    // cell, so it cannot be unticked here.
    for (const auto& id : selectedCategories.get()) categories.push_back({id, catalogue ? nameIn(catalogue->positionCategories, id) : ""});
    std::weak_ptr<JobCategoryViewModel> weak = weak_from_this();
    // Worked out now and captured by value, because the success handler tracks the event even when
    // the step is gone by then.
    const auto trackingSource = searchCriteriaTrackingSource(source);
    criteria_detail::saveSearchCriteria(
        [categories](SearchCriteria& criteria) { criteria.positionCategories = categories; },
        [weak, trackingSource](const UserProfile& profile) {
            auto self = weak.lock();
            // Updated before didFinish is sent, so whoever reacts to it finds the saved criteria
            // in the model.
            if (self) self->searchCriteria = profile.searchCriteria;
            const auto& analytics = AppEnvironment::current().analytics;
            analytics->track(TrackingEvent::searchCriteriaAdded(TrackingEvent::SearchCriteria::functionType, trackingSource));
            if (self) self->didFinishSubject.send(reactive::Unit{});
        },
        [weak](bool failed) {
            auto self = weak.lock();
            if (!self) return;
            if (failed) self->alertBannerViewModel.set(technicalErrorBanner());
            // Lowered whether or not the save failed, or confirm would refuse every later tap.
            // selectedCategories is not touched by a failure, so the same choice can be confirmed
            // again.
            self->isSavingCriteria.set(false);
        },
        WritesOnTheirWay::Telling::byScreen("refused_search_criteria_message", "JobCategoryViewModel", "Job categories", weak));
}

}  // namespace kestrova
