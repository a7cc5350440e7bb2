/*
 * Draws the filters sheet from the list model's current state. An error replaces the whole list
 * with a retry view; otherwise the filter rows, the switches and the see-results button are laid
 * out, with a shimmer while loading. Taps and switches call the model through weak pointers, and
 * the model's new values give the next rendering. A tapped row asks the model for a filter, and a
 * hidden navigation link shows the matching screen once the model holds one. The container wraps
 * the list in its own navigation view with the close and reset buttons.
 */
#include "app/search/filters/FiltersListView.h"

#include <limits>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/ScreenHosting.h"
#include "app/search/filters/CategoryFilterViews.h"
#include "app/search/filters/ContractTypeFilterView.h"
#include "app/search/filters/ListFilterViews.h"
#include "app/search/filters/LocationFilterView.h"
#include "app/ui/AsyncContentView.h"
#include "app/ui/LoadErrorView.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using ListId = AccessibilityIdentifier::FilterListAccessibilityIdentifier;

namespace {

// The height of 48 is a minimum, not a fixed size, so a row whose title needs more space can grow.
Node toggleRow(const std::string& title, Binding<bool> isOn) {
    return Toggle(TextVerbatim(title)
                      .foregroundColor(lumaform::designColor(7))
                      .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(4)))
                      .fixedSize(false, true),
                  std::move(isOn))
        .padding(lumaform::setPadding(lumaform::LumaformConstant::defaultPadding, 10))
        .frame(Node::FrameLimits{.minHeight = 48})
        .background(lumaform::designColor(13));
}

// Joins a getter and a setter of the model into one binding, so the switch keeps no value of its
// own: it reads the model each time and writes straight to it. Once the model is gone it reads
// false and ignores writes.
Binding<bool> toggleBinding(const std::shared_ptr<FiltersListViewModel>& model, bool (FiltersListViewModel::*get)() const,
                            void (FiltersListViewModel::*set)(bool)) {
    std::weak_ptr<FiltersListViewModel> weak = model;
    return Binding<bool>([weak, get] { auto self = weak.lock(); return self && ((*self).*get)(); },
                         [weak, set](bool value) {
                             if (auto self = weak.lock()) ((*self).*set)(value);
                         });
}

// Chooses the screen by the type of model held in the filter's variant, and gives an empty view
// when nothing is pushed. The choice is made at compile time for each alternative, and the chain
// has no final fallback, so a new kind of filter needs its own line here as well as a case in the
// list model's makeFilter.
Node destination(const std::optional<FiltersListViewModel::Filter>& filter) {
    if (!filter) return EmptyView();
    return std::visit(
        [](const auto& model) -> Node {
            using Model = typename std::decay_t<decltype(model)>::element_type;
            if constexpr (std::is_same_v<Model, ContractTypeFilterViewModel>) return screenContainer<ContractTypeFilterViewContainer>(model);
            if constexpr (std::is_same_v<Model, JobCategoryFilterViewModel>) return screenContainer<JobCategoryFilterViewContainer>(model);
            if constexpr (std::is_same_v<Model, LocationFilterViewModel>) return screenContainer<LocationFilterViewContainer>(model);
            if constexpr (std::is_same_v<Model, LanguageFilterViewModel>) return screenContainer<LanguageFilterViewContainer>(model);
            if constexpr (std::is_same_v<Model, StartDateFilterViewModel>) return screenContainer<StartDateFilterViewContainer>(model);
            if constexpr (std::is_same_v<Model, BusinessTypeFilterViewModel>) return screenContainer<BusinessTypeFilterViewContainer>(model);
            if constexpr (std::is_same_v<Model, CompanyCategoryFilterViewModel>) return screenContainer<CompanyCategoryFilterContainerView>(model);
            if constexpr (std::is_same_v<Model, StudyLevelFilterViewModel>) return screenContainer<StudyLevelFilterViewContainer>(model);
        },
        filter->model);
}

}  // namespace

Node FiltersListView::body() const {
    auto model = viewModel.get();
    std::weak_ptr<FiltersListViewModel> weak = model;
    const auto& state = model->state.get();
    // The error state must carry a banner, because it is dereferenced here without a check.
    // Retrying sends a value into the fetch subject, which puts the model back into loading and
    // starts a new catalogue request.
    if (state.kind == FiltersListViewModel::State::Kind::error) {
        return VStack({Spacer(), Node(LoadErrorView{*state.banner, [weak] {
                                          if (auto self = weak.lock()) self->fetchFilterSubject.send(reactive::Unit{});
                                      }}),
                       Spacer()});
    }
    std::vector<Node> general;
    // The header is optional: the model fills it only for a profile in a career centre, where the
    // general section has to be told apart from the second one.
    if (const auto& header = model->generalFilterHeaderViewModel.get()) general.push_back(Node(FilterHeaderView{*header}));
    for (const auto& item : state.items) {
        // Copied out so that the tap closure holds its own value and does not refer to the loop's
        // item, which belongs to the state and may be replaced before the tap.
        const auto type = item.filterType;
        general.push_back(Button(Node(SelectableFilterItemView{item}),
                                 [weak, type] {
                                     if (auto self = weak.lock()) self->pushFilter(type);
                                 })
                              .id(item.id));
    }
    general.push_back(toggleRow(model->internalApplyFilterTitle,
                                toggleBinding(model, &FiltersListViewModel::isInternalApplyFilterSelected,
                                              &FiltersListViewModel::setInternalApplyFilterSelected)));
    general.push_back(Divider());
    std::vector<Node> sections{VStack(Alignment::center, lumaform::LumaformConstant::defaultPadding,
                                      {VStack(Alignment::center, 0, std::move(general))})};
    // The section depends on the profile flag alone, not on the loading state, so it can appear or
    // vanish while the catalogue is still being fetched.
    if (model->shouldDisplayCCFilters.get()) {
        std::vector<Node> careerCentre{Divider()};
        if (const auto& header = model->ccFilterHeaderViewModel.get()) careerCentre.push_back(Node(FilterHeaderView{*header}));
        careerCentre.push_back(toggleRow(model->partnerFilterTitle, toggleBinding(model, &FiltersListViewModel::isPartnerFilterSelected,
                                                                                  &FiltersListViewModel::setPartnerFilterSelected)));
        careerCentre.push_back(toggleRow(model->exclusiveFilterTitle, toggleBinding(model, &FiltersListViewModel::isExclusiveFilterSelected,
                                                                                    &FiltersListViewModel::setExclusiveFilterSelected)));
        careerCentre.push_back(Divider());
        sections.push_back(VStack(Alignment::center, 0, std::move(careerCentre)));
    }
    // See-results only dismisses the sheet. Nothing has to be saved here, since the switches and
    // each filter's Confirm have already written to the store.
    auto mode = presentationMode;
    auto seeResults = accessibilityIdentifier(
        lumaform::MainButton(model->seeResultsButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             Binding<bool>::constant(false), lumaform::LumaformColor(12), [mode] { mode.dismiss(); })
            .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
            .apply(lumaform::BottomButtonContainerViewModifier()),
        AccessibilityIdentifier::filterList(ListId::seeResultButton));
    // The destination closure holds the filter as it was at this rendering, whereas the binding
    // asks the live model. Going back writes false through the binding, which reaches the model as
    // setFilterPushed(false).
    const auto pushed = model->filterToPush.get();
    Binding<bool> isPushed([weak] { auto self = weak.lock(); return self && self->isFilterPushed(); },
                           [weak](bool value) {
                               if (auto self = weak.lock()) self->setFilterPushed(value);
                           });
    auto content = VStack(Alignment::center, 0, {ScrollView(VStack(Alignment::center, 0, std::move(sections)), true, true), Spacer(),
                                                 std::move(seeResults)})
                       .background(NavigationLink(EmptyView(), isPushed, [pushed] { return destination(pushed); }));
    // While loading, the same layout is drawn over the placeholder rows, so the list keeps its
    // shape when the real rows arrive.
    if (state.kind == FiltersListViewModel::State::Kind::loading) return content.apply(shimmer(true));
    return content;
}

Node FiltersListViewContainer::body() const {
    auto model = viewModel.get();
    auto mode = presentationMode.get();
    // The reset closure keeps the store itself, so it works without going through the list model.
    auto store = model->store;
    // Reset is disabled when no filter is selected. The count is read at rendering, so the button
    // changes only when the container is drawn again.
    auto reset = accessibilityIdentifier(Button(TextVerbatim(model->resetButtonTitle)
                                                    .apply(lumaform::typography(lumaform::Typography::navigation, lumaform::FontWeight(4)))
                                                    .foregroundColor(lumaform::designColor(0)),
                                                [store] { store->resetFilters(); })
                                             .buttonStyle("PlainButtonStyle")
                                             .disabled(store->searchCriterias->selectedFiltersNumber() == 0),
                                         AccessibilityIdentifier::filterList(ListId::resetButton));
    // The container hands its own presentation mode down to the list, so that see-results and the
    // close button both dismiss the sheet rather than a screen inside its navigation view.
    return NavigationView(Node(FiltersListView{{}, mode})
                              .apply(lumaform::applyBackgroundStyle())
                              .onAppear([] {
                                  const auto& analytics = AppEnvironment::current().analytics;
                                  analytics->track(TrackingEvent::screenViewed("filters", std::nullopt, std::nullopt));
                              })
                              .navigationTitle(model->title)
                              .navigationBarHidden(false)
                              .navigationBarTitleDisplayMode("inline")
                              .toolbar(ToolbarPlacement::leading, lumaform::CloseButton([mode] { mode.dismiss(); }))
                              .toolbar(ToolbarPlacement::trailing, std::move(reset)))
        .recordModifier("navigationViewStyle", {{"style", "stack"}})
        .tint(lumaform::designColor(0));
}

}  // namespace kestrova
