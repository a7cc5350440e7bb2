/*
 * Turns a list filter's model into its screen. One template draws the model's current cells as
 * checkmark rows with a confirm button, and a macro stamps out the body() methods that feed it
 * each filter's model and identifiers. A tap on a row goes to its cell, which flips itself and
 * tells the model; Confirm goes straight to the model.
 */
#include "app/search/filters/ListFilterViews.h"

#include <cstdint>

#include "app/search/filters/FilterScreenParts.h"

namespace kestrova {

using namespace views;

namespace {

template <class Model>
Node listFilterScreen(const std::shared_ptr<Model>& model, const AccessibilityIdentifier& cellId,
                      const AccessibilityIdentifier& confirmId) {
    std::vector<Node> rows;
    for (const auto& cell : model->cells.get()) {
        // The action shares ownership of the cell, so it stays valid as long as the row does. The
        // cell's address is the row's identity: cells are built once per model, so a redraw after
        // a tick finds the same row.
        rows.push_back(search_detail::checkmarkRow(cell->name, cell->isSelected.get(), [cell] { cell->toggleSelection(); }, cellId)
                           .id(std::to_string(reinterpret_cast<std::uintptr_t>(cell.get()))));
    }
    std::weak_ptr<Model> weak = model;
    return search_detail::filterScreen(std::move(rows), model->confirmButtonTitle, model->isConfirmButtonDisabled(),
                                       [weak] {
                                           if (auto self = weak.lock()) self->confirm();
                                       },
                                       confirmId);
}

}  // namespace

// Name is pasted into the struct names, while Case and Table select the accessibility identifiers:
// StudyLevel defines StudyLevelFilterView::body() and StudyLevelFilterViewContainer::body().
#define KESTROVA_LIST_FILTER_BODIES(Name, Case, Table)                                                                       \
    Node Name##FilterView::body() const {                                                                                 \
        return listFilterScreen(viewModel.get(), AccessibilityIdentifier::Case(AccessibilityIdentifier::Table::cellItem),   \
                                AccessibilityIdentifier::Case(AccessibilityIdentifier::Table::confirmButton));             \
    }                                                                                                                     \
    Node Name##FilterViewContainer::body() const {                                                                        \
        return search_detail::pushedFilterScreen(Node(Name##FilterView{}), viewModel->title);                             \
    }

KESTROVA_LIST_FILTER_BODIES(StudyLevel, studyLevelFilter, StudyLevelFilterIdentifiers)
KESTROVA_LIST_FILTER_BODIES(Language, languageFilter, LanguageFilterAccessibilityIdentifier)
KESTROVA_LIST_FILTER_BODIES(StartDate, startDateFilter, StartDateFilterAccessibilityIdentifier)
KESTROVA_LIST_FILTER_BODIES(BusinessType, businessTypeFilter, BusinessTypeFilterIdentifier)

#undef KESTROVA_LIST_FILTER_BODIES

}  // namespace kestrova
