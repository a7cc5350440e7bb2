/*
 * Turns a two-level catalogue into groups of tickable rows and keeps three things in step: a row's
 * tick, its group's button title and the filter's temporary selection. make() constructs a filter
 * model, then buildGroups() creates a group per catalogue entry, ticked from that selection. A tap
 * then travels outwards: the row flips its own flag, the group's handler refreshes the button
 * title, and the model's handler passes the record to setSelected. The store's criteria are not
 * written on this path.
 */
#include "app/search/filters/CategoryFilterViewModels.h"

#include <algorithm>

#include "app/core/Localized.h"
#include "app/search/SearchSupport.h"

namespace kestrova {

// The rows are owned by the group and hold its handler, so that handler keeps a weak pointer to
// the group; a shared one would form a cycle and neither would be freed.
template <class Record>
std::shared_ptr<CategoryGroupViewModel<Record>> CategoryGroupViewModel<Record>::make(
    const Record& entry, const std::vector<Record>& selection, std::function<void(const Record&, bool)> handler) {
    auto group = std::make_shared<CategoryGroupViewModel>(Token{});
    group->bottomSheetTitle = entry.name;
    group->title = search_detail::countedText(entry.name, entry.matchCount);
    std::weak_ptr<CategoryGroupViewModel> weak = group;
    // The row's handler keeps the button title right, then reports to the model, group or not.
    auto groupHandler = [weak, handler](const Record& record, bool selected) {
        // The row changes isSelected before it calls this, so the count behind the title already
        // includes the new tick.
        if (auto self = weak.lock()) self->updateButtonTitle();
        if (handler) handler(record, selected);
    };
    std::vector<std::shared_ptr<SheetCellViewModel>> rows;
    for (const auto& sub : entry.subCategories) {
        // A row starts ticked when the selection holds a record equal to the sub-category; the
        // entry itself is not looked up.
        const bool selected = std::find(selection.begin(), selection.end(), sub) != selection.end();
        rows.push_back(std::make_shared<SheetCellViewModel>(search_detail::countedText(sub.name, sub.matchCount), selected, sub,
                                                            groupHandler));
    }
    group->cellViewModels.set(std::move(rows));
    // Has to follow the set above, because the title is worked out from the published rows.
    group->updateButtonTitle();
    return group;
}

template <class Record>
int CategoryGroupViewModel<Record>::selectedCount() const {
    const auto& rows = cellViewModels.get();
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row->isSelected.get(); }));
}

template <class Record>
void CategoryGroupViewModel<Record>::updateButtonTitle() {
    // With three rows, two ticked give 2 == 3, so the button offers select-all; the third tick
    // makes it deselect-all.
    const bool all = selectedCount() == static_cast<int>(cellViewModels->size());
    buttonTitle.set(localized(all ? "deselect_all_button_title" : "select_all_button_title"));
}

// Decides once, before any row changes, whether this is a deselect or a select. Tested again
// inside the loop, the answer would flip after the first row was unticked. With one of three rows
// ticked, the other two are set and reported, and the ticked one is skipped so that its record is
// not reported as selected twice.
template <class Record>
void CategoryGroupViewModel<Record>::toggleAllSelection() {
    // A copy of the list, so the loop stays valid whatever the handlers do to cellViewModels.
    const auto rows = cellViewModels.get();
    const bool all = selectedCount() == static_cast<int>(rows.size());
    for (const auto& row : rows) {
        if (all) {
            row->isSelected.set(false);
            if (row->handler) row->handler(row->record, false);
        } else if (!row->isSelected.get()) {
            row->isSelected.set(true);
            if (row->handler) row->handler(row->record, true);
        }
    }
    updateButtonTitle();
}

template <class Record>
CategoryFilterViewModel<Record>::CategoryFilterViewModel(CategoryFilterMember<Record> givenMember, std::vector<Record> givenCatalogue,
                                                         std::shared_ptr<SearchFiltersStore> givenStore)
    : FilterSelectionViewModel<Record>(givenMember.field, givenMember.titleKey, std::move(givenStore)),
      catalogue(std::move(givenCatalogue)),
      member(givenMember) {}

// Needs a model already owned by a shared_ptr. Called from the constructor, weak_from_this() would
// be empty, the lock below would fail, and ticks would change the rows without reaching the
// selection.
template <class Record>
void CategoryFilterViewModel<Record>::buildGroups() {
    std::weak_ptr<CategoryFilterViewModel> weak = this->weak_from_this();
    auto handler = [weak](const Record& record, bool selected) {
        if (auto self = weak.lock()) self->setSelected(record, selected);
    };
    std::vector<std::shared_ptr<Group>> built;
    for (const auto& entry : catalogue) built.push_back(Group::make(entry, this->tmpSelected.get(), handler));
    groups.set(std::move(built));
}

// The template members are defined in this source file, so other files link against these
// instantiations; a further record type needs its own pair here.
template class CategoryGroupViewModel<PositionCategoryFilter>;
template class CategoryGroupViewModel<CompanyCategoryFilter>;
template class CategoryFilterViewModel<PositionCategoryFilter>;
template class CategoryFilterViewModel<CompanyCategoryFilter>;

JobCategoryFilterViewModel::JobCategoryFilterViewModel(Token, std::vector<PositionCategoryFilter> categories,
                                                       std::shared_ptr<SearchFiltersStore> givenStore)
    : CategoryFilterViewModel({&SearchCriterias::positionCategories, "search_filter_job_category_view_title"}, std::move(categories),
                              std::move(givenStore)) {}

std::shared_ptr<JobCategoryFilterViewModel> JobCategoryFilterViewModel::make(std::vector<PositionCategoryFilter> positionCategories,
                                                                             std::shared_ptr<SearchFiltersStore> store) {
    auto model = std::make_shared<JobCategoryFilterViewModel>(Token{}, std::move(positionCategories), std::move(store));
    model->buildGroups();
    return model;
}

// Opening this filter leaves the store as it is: sorting the stored sectors in place would be a
// change of the criteria, which closes the screen being opened and starts a search behind it.
// The unchanged-selection check sorts copies of both sides instead.
CompanyCategoryFilterViewModel::CompanyCategoryFilterViewModel(Token, std::vector<CompanyCategoryFilter> categories,
                                                               std::shared_ptr<SearchFiltersStore> givenStore)
    : CategoryFilterViewModel({&SearchCriterias::companyCategories, "search_filter_company_sector_view_title"}, std::move(categories),
                              std::move(givenStore)) {}

std::shared_ptr<CompanyCategoryFilterViewModel> CompanyCategoryFilterViewModel::make(
    std::vector<CompanyCategoryFilter> companyCategories, std::shared_ptr<SearchFiltersStore> store) {
    auto model = std::make_shared<CompanyCategoryFilterViewModel>(Token{}, std::move(companyCategories), std::move(store));
    model->buildGroups();
    return model;
}

}  // namespace kestrova
