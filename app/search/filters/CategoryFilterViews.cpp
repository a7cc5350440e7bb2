/*
 * Draws both category filters from shared templates: a list of group rows above a confirm button,
 * and a bottom sheet for the group that is open. Tapping a group row sets the model's openGroup,
 * which the container reads to present the sheet and to choose its title, button and rows. Taps in
 * the sheet go to the row or group models, whose state the next build of the body reads back. The
 * views keep no selection of their own.
 */
#include "app/search/filters/CategoryFilterViews.h"

#include <cstdint>

#include "app/search/filters/FilterScreenParts.h"
#include "app/ui/BottomSheetViewModifier.h"
#include "app/ui/CheckmarkCell.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

namespace {

// Uses the model object's address as the view's id, so two rows with the same title stay distinct,
// and a row keeps its id for as long as the same object is shown. Rebuilding the models gives the
// rows new ids.
std::string identity(const void* object) { return std::to_string(reinterpret_cast<std::uintptr_t>(object)); }

// The check mark is the value of isSelected at the time the node is built; the tap changes the
// model, and a later build shows it.
template <class Record>
Node sheetRow(const std::shared_ptr<CategorySheetCellViewModel<Record>>& row) {
    return lumaform::MainButton(row->title, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                Binding<bool>::constant(false), lumaform::LumaformColor(12), [row] { row->toggleSelection(); })
        .apply(buttonStyle(CheckmarkCellWithoutBorder{row->isSelected.get(), 48, 12}));
}

// The sheet's rows, each padded left and right and carrying the sheet-row identifier. (The
// company sector screen sets it on the padded list, which gives it to every padded row: the same.)
template <class Record>
Node sheetBody(const std::shared_ptr<CategoryGroupViewModel<Record>>& group, const AccessibilityIdentifier& rowId) {
    std::vector<Node> rows;
    for (const auto& row : group->cellViewModels.get()) {
        rows.push_back(accessibilityIdentifier(sheetRow(row)
                                                   .padding(Edge::leading, lumaform::LumaformConstant::defaultPadding)
                                                   .padding(Edge::trailing, lumaform::LumaformConstant::defaultPadding),
                                               rowId)
                           .id(identity(row.get())));
    }
    return ScrollView(VStack(Alignment::center, 0, std::move(rows)).padding(Edge::top, 12), true, false).fixedSize(false, true);
}

// Builds the group list for either filter; the two callers differ in their model type and
// accessibility identifiers. The counter is taken from the group's ticked rows during the build,
// so it covers ticks that are not confirmed yet.
template <class Model>
Node categoryScreen(const std::shared_ptr<Model>& model, const AccessibilityIdentifier& cellId, const AccessibilityIdentifier& confirmId) {
    std::weak_ptr<Model> weak = model;
    std::vector<Node> rows;
    for (const auto& group : model->groups.get()) {
        std::weak_ptr<typename Model::Group> weakGroup = group;
        rows.push_back(accessibilityIdentifier(lumaform::MainButton(group->title, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                                                    Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                                                    [weak, weakGroup] {
                                                                        // Both pointers are weak, so the row's closure keeps
                                                                        // neither the model nor the group alive. If either
                                                                        // is gone, the tap does nothing.
                                                                        auto self = weak.lock();
                                                                        auto opened = weakGroup.lock();
                                                                        if (self && opened) self->open(opened);
                                                                    })
                                                   .apply(buttonStyle(GhostCounterCell{group->selectedCount()})),
                                               cellId)
                           .id(identity(group.get())));
    }
    return search_detail::filterScreen(std::move(rows), model->confirmButtonTitle, model->isConfirmButtonDisabled(),
                                       [weak] {
                                           if (auto self = weak.lock()) self->confirm();
                                       },
                                       confirmId);
}

// Wraps the screen in its pushed frame and attaches the sheet. The group is read once, so title,
// button text and content describe the same one. With no group open the texts are empty and
// sheetContent is not called, which matters because the callers' closures would then build a sheet
// view around a null group.
template <class Model>
Node categoryContainer(const std::shared_ptr<Model>& model, const Node& screen, std::function<Node()> sheetContent) {
    std::weak_ptr<Model> weak = model;
    const auto group = model->openGroup.get();
    // Whether the sheet is open is derived from openGroup and not stored separately. Dismissing it
    // writes false, which clears openGroup; writing true has no effect, since it would not say
    // which group to open.
    Binding<bool> isOpen([weak] { auto self = weak.lock(); return self && self->isBottomSheetPresented(); },
                         [weak](bool presented) {
                             if (auto self = weak.lock()) self->setBottomSheetPresented(presented);
                         });
    // The button text belongs to the group read at build time, while the action looks up the open
    // group when tapped. A tap that arrives after the sheet has closed finds null and is ignored.
    BottomSheetViewModifier::HeaderButton button{group ? group->buttonTitle.get() : std::string(), [weak] {
                                                     auto self = weak.lock();
                                                     if (!self) return;
                                                     if (auto open = self->openGroup.get()) open->toggleAllSelection();
                                                 }};
    return search_detail::pushedFilterScreen(screen, model->title)
        .apply(bottomSheet(isOpen, group ? group->bottomSheetTitle : std::string(), group ? sheetContent() : EmptyView(), false,
                           std::move(button)));
}

using JobCategoryId = AccessibilityIdentifier::JobCategoryFilterAccessibilityIdentifier;
using CompanyId = AccessibilityIdentifier::CompanyCategoryAccessibilityIdentifier;

}  // namespace

// The model comes from the environment, as it does for the container, which creates this view
// without passing it one.
Node JobCategoryFilterView::body() const {
    return categoryScreen(viewModel.get(), AccessibilityIdentifier::jobCategoryFilter(JobCategoryId::cellItem),
                          AccessibilityIdentifier::jobCategoryFilter(JobCategoryId::confirmButton));
}

Node JobCategoryFilterView::BottomSheetView::body() const {
    return sheetBody<PositionCategoryFilter>(viewModel.get(), AccessibilityIdentifier::jobCategoryFilter(JobCategoryId::sheetCellItem));
}

// A single sheet row on its own, without the side padding, identifier and id that sheetBody adds.
Node JobCategoryFilterView::JobCategoryCellView::body() const { return sheetRow(viewModel.get()); }

Node JobCategoryFilterViewContainer::body() const {
    auto model = viewModel.get();
    auto group = model->openGroup.get();
    // The closure holds the group by shared pointer, so the sheet view gets a live object even if
    // openGroup changes before it is called.
    return categoryContainer(model, Node(JobCategoryFilterView{}), [group] { return Node(JobCategoryFilterView::BottomSheetView{group}); });
}

namespace {

// The company sector counterpart of JobCategoryFilterView::BottomSheetView, kept local because the
// container below is what creates it.
struct CompanyBottomSheetView {
    ObservedObject<CompanyCategoryFilterViewModel::CompanyCategoryCellViewModel> viewModel;
    Node body() const {
        return sheetBody<CompanyCategoryFilter>(viewModel.get(), AccessibilityIdentifier::companyCategory(CompanyId::sheetCellItem));
    }
};

}  // namespace

Node CompanyCategoryFilterView::body() const {
    return categoryScreen(viewModel.get(), AccessibilityIdentifier::companyCategory(CompanyId::cellItem),
                          AccessibilityIdentifier::companyCategory(CompanyId::confirmButton));
}

// Follows the same path as the job category container, with the sector model and its own sheet
// view.
Node CompanyCategoryFilterContainerView::body() const {
    auto model = viewModel.get();
    auto group = model->openGroup.get();
    return categoryContainer(model, Node(CompanyCategoryFilterView{}), [group] { return Node(CompanyBottomSheetView{group}); });
}

}  // namespace kestrova
