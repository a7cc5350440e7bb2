/*
 * Draws the job-category step from its view model and hands the taps back to it. The list is built
 * from the state of the model's store and from its published rows, and a tap calls the model,
 * which changes the published values read here. The container wraps that screen in the navigation
 * view and adds the bottom sheet, which is open exactly while the model has a selected group. The
 * closures hold weak pointers, so a drawn node does not keep the model or a row alive, and a tap
 * that comes too late does nothing.
 */
#include "app/criteria/JobCategoryView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/AsyncContentView.h"
#include "app/ui/BottomSheetViewModifier.h"
#include "app/ui/CheckmarkCell.h"
#include "app/ui/LoadErrorView.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using JobCategoryId = AccessibilityIdentifier::JobCategoryIdentifier;
using CategoryCell = JobCategoryViewModel::CategoryCellViewModel;

namespace {

// A group counts its chosen sub-categories; a category without any is ticked on its row (the
// loading placeholders, which have none either, keep the group's look).
Node groupRow(const std::shared_ptr<CategoryCell>& group, std::function<void()> action, bool ownChoice = false) {
    // The next button passes isSavingCriteria in this place; a row has no progress of its own, so
    // the binding is fixed at false.
    auto button = lumaform::MainButton(group->title, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                       Binding<bool>::constant(false), lumaform::LumaformColor(12), std::move(action));
    // A category that is its own choice holds a single cell, so its count is 0 or 1 and the
    // comparison gives the tick. A group with three of five sub-categories chosen passes 3 to its
    // counter instead.
    auto row = ownChoice ? button.apply(buttonStyle(CheckmarkCell{group->selectedCount() > 0}))
                         : button.apply(buttonStyle(GhostCounterCell{static_cast<std::int64_t>(group->selectedCount())}));
    return row.padding(Edge::horizontal, lumaform::LumaformConstant::defaultPadding)
        .padding(Edge::bottom, lumaform::LumaformConstant::defaultPadding);
}

}  // namespace

// The tap goes through toggle, whose handler updates the group's header title and then the step's
// selectedCategories; the row only reads isSelected and never writes it.
Node JobCategoryView::Cell::body() const {
    auto cell = viewModel.get();
    std::weak_ptr<JobCategoryViewModel::SheetCellViewModel> weak = cell;
    return lumaform::MainButton(cell->title, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                [weak] {
                                    if (auto self = weak.lock()) self->toggle();
                                })
        .apply(buttonStyle(CheckmarkCellWithoutBorder{cell->isSelected.get(), 48, 12}));
}

// One row for each cell of the group given by the container. The cells are the same objects that
// the group counts, so a tick made here also shows in the counter of its row.
Node JobCategoryView::PickerView::body() const {
    auto group = viewModel.get();
    std::vector<Node> rows;
    for (const auto& cell : group->cellViewModels.get()) {
        rows.push_back(accessibilityIdentifier(Node(Cell{cell}),
                                               AccessibilityIdentifier::jobCategory(JobCategoryId::sheetCellItem))
                           .padding(Edge::horizontal, lumaform::LumaformConstant::defaultPadding));
    }
    return ScrollView(VStack(Alignment::center, 0, std::move(rows)).padding(Edge::top, 12), true, false)
        .fixedSize(false, true);
}

Node JobCategoryView::body() const {
    // The store's state picks one of two layouts: placeholders alone while loading, otherwise the
    // banner, the reload button and the rows, as far as there are any. The next button stands
    // below both.
    auto model = viewModel.get();
    using Kind = criteria::AvailableSearchCriteriaStore::State::Kind;
    // Read once, so that the list and the shimmer applied at the end agree within one drawing.
    const auto stateKind = model->store->state->kind();
    std::weak_ptr<JobCategoryViewModel> weak = model;
    std::vector<Node> content{TitleView::makeTitle(TextVerbatim(model->title))
                                  .padding(Edge::bottom, lumaform::LumaformConstant::defaultPadding)};
    if (stateKind == Kind::loading) {
        // The placeholders get an empty action, so a tap on one cannot open a sheet or change the
        // choice.
        for (const auto& placeholder : model->cellViewModelsPlaceholder)
            content.push_back(groupRow(placeholder, [] {}));
    } else {
        // Tested apart from the error state, because a failed save sets the same banner while the
        // catalogue is loaded and the rows are still there.
        if (const auto& banner = model->alertBannerViewModel.get()) {
            content.push_back(accessibilityIdentifier(
                lumaform::AlertBannerView(*banner), AccessibilityIdentifier::jobCategory(JobCategoryId::alertBanner)));
        }
        // Only a failed load offers the reload; after a failed save the choice is still in place
        // and the next button tries again.
        if (stateKind == Kind::error) {
            content.push_back(accessibilityIdentifier(
                LoadErrorView::reloadButton(model->reloadButtonTitle,
                                            [weak] {
                                                if (auto self = weak.lock()) self->reload();
                                            })
                    .padding(Edge::top, 20),
                AccessibilityIdentifier::jobCategory(JobCategoryId::reloadSearchCriteriaButton)));
        }
        for (const auto& group : model->cellViewModels.get()) {
            // The rows are replaced whenever the catalogue is shown anew. A tap on a row already
            // dropped then locks to null, which tapCategory ignores.
            std::weak_ptr<CategoryCell> weakGroup = group;
            content.push_back(accessibilityIdentifier(groupRow(group,
                                                               [weak, weakGroup] {
                                                                   if (auto self = weak.lock()) self->tapCategory(weakGroup.lock());
                                                               },
                                                               group->choosesItself()),
                                                      AccessibilityIdentifier::jobCategory(JobCategoryId::cellItem)));
        }
    }
    // Kept outside the scroll view, so it does not move with the list. It needs both rows and a
    // choice: with everything unticked it is disabled, so an empty choice cannot be confirmed from
    // here.
    auto next = accessibilityIdentifier(
        lumaform::MainButton(model->nextStepButtonTitle,
                             lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             bind(model, &JobCategoryViewModel::isSavingCriteria), lumaform::LumaformColor(12),
                             [weak] {
                                 if (auto self = weak.lock()) self->confirm();
                             })
            .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
            .apply(lumaform::BottomButtonContainerViewModifier())
            .disabled(!model->isNextButtonEnabled()),
        AccessibilityIdentifier::jobCategory(JobCategoryId::nextStepButton));
    // Only the list is disabled during a save, which keeps its ticks equal to what is being sent;
    // a second tap on the next button is turned away by confirm itself.
    return VStack(Alignment::center, 0,
                  {ScrollView(VStack(Alignment::center, 0, std::move(content)).disabled(model->isSavingCriteria.get()),
                              true, false),
                   std::move(next)})
        .apply(lumaform::applyBackgroundStyle())
        .onAppear([weak] {
            if (auto self = weak.lock()) self->trackScreenViewed();
        })
        .apply(shimmer(stateKind == Kind::loading));
}

Node JobCategoryViewContainer::body() const {
    auto model = viewModel.get();
    std::weak_ptr<JobCategoryViewModel> weak = model;
    const auto group = model->selectedCategoryViewModel.get();
    const bool sheetShown = group != nullptr;
    // Whether the sheet is open is not stored apart: it is read from the selected group, and
    // writing false clears that group. Opening goes through tapCategory, since a bare true would
    // not say which group to show.
    Binding<bool> isOpen(
        [weak] {
            auto self = weak.lock();
            return self && self->isSheetPresented();
        },
        [weak](bool presented) {
            if (auto self = weak.lock()) self->setSheetPresented(presented);
        });
    std::optional<BottomSheetViewModifier::HeaderButton> headerButton;
    // The title follows the group's buttonTitle, and is empty while no group is open.
    headerButton = BottomSheetViewModifier::HeaderButton{group ? group->buttonTitle.get() : std::string(), [weak] {
                                                             auto self = weak.lock();
                                                             if (!self) return;
                                                             // The open group is looked up at the time of the
                                                             // tap, not captured, so the button acts on the group
                                                             // selected then and does nothing once the sheet is
                                                             // closed.
                                                             if (auto open = self->selectedCategoryViewModel.get())
                                                                 open->toggleAll();
                                                         }};
    // The flow's bar gives way to the sheet while it is open. (Here the stack view has no bar of
    // its own to show in its place: one bar serves the whole navigation controller.)
    return NavigationView(Node(JobCategoryView{}).navigationTitle("").navigationBarTitleDisplayMode("inline"))
        .navigationBarHidden(sheetShown)
        .apply(bottomSheet(isOpen, group ? group->title : std::string(),
                           group ? Node(JobCategoryView::PickerView{group}) : EmptyView(), false,
                           std::move(headerButton)));
}

}  // namespace kestrova
