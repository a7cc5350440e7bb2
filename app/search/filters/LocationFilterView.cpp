/*
 * Draws the location filter from its model: an optional error banner, the chosen places or a
 * placeholder field, and a confirm button below the scrolling part. Taps call the model, which
 * publishes either a search model or an edit model in refreshLocation. A hidden navigation link
 * watches that value and opens the matching screen. The closures that call the model hold it
 * weakly, so a late tap does nothing once it is gone.
 */
#include "app/search/filters/LocationFilterView.h"

#include <algorithm>
#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/Localized.h"
#include "app/core/ScreenHosting.h"
#include "app/search/SearchSupport.h"
#include "app/search/filters/EditLocationFilterItemView.h"
#include "app/search/filters/FilterScreenParts.h"
#include "app/search/filters/SearchLocationView.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using LocationId = AccessibilityIdentifier::LocationFilterAccessibilityIdentifier;

Node LocationFilterView::body() const {
    constexpr double padding = lumaform::LumaformConstant::defaultPadding;
    auto model = viewModel.get();
    std::weak_ptr<LocationFilterViewModel> weak = model;
    // Shared by the placeholder field of the empty list and the add button under a filled one, so
    // both start the same search.
    auto add = [weak] {
        if (auto self = weak.lock()) self->addNewLocation();
    };
    std::vector<Node> content;
    if (const auto& banner = model->errorBannerViewModel.get()) {
        content.push_back(accessibilityIdentifier(lumaform::AlertBannerView(*banner), AccessibilityIdentifier::locationFilter(LocationId::alertBanner)));
    }
    const auto& items = model->locationItemViewModels.get();
    // With no place chosen, the placeholder looks like a text field but takes no typing; a tap on
    // it opens the search.
    if (items.empty()) {
        content.push_back(accessibilityIdentifier(
            HStack(Alignment::center, padding,
                   {lumaform::image(lumaform::LumaformImage(73), lumaform::size24).foregroundColor(lumaform::designColor(0)),
                    TextVerbatim(model->searchLocationPlaceholder)
                        .foregroundColor(lumaform::designColor(8))
                        .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
                        .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading})})
                .apply(lumaform::TextFieldBorderViewModifier(false, false))
                .onTapGesture(add),
            AccessibilityIdentifier::locationFilter(LocationId::noLocationView)));
    } else {
        // Each action captures its own copy of the item, because the model replaces the whole row
        // vector on every change and a reference into it would dangle. The place id identifies the
        // row, so it keeps its identity when a removal renumbers the titles.
        for (const auto& item : items) {
            content.push_back(accessibilityIdentifier(Button(TextVerbatim(item.value),
                                                             [weak, item] {
                                                                 if (auto self = weak.lock()) self->editLocation(item);
                                                             })
                                                          .apply(lumaform::PickerButtonStyle(item.title, item.value)),
                                                      AccessibilityIdentifier::locationFilter(LocationId::locationItem))
                                  .id(item.id));
        }
        content.push_back(accessibilityIdentifier(
            lumaform::MainButton(model->addLocationButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                 Binding<bool>::constant(false), lumaform::LumaformColor(12), add)
                .apply(lumaform::LeftImageGhostButtonStyle(lumaform::LumaformImage(90).name())),
            AccessibilityIdentifier::locationFilter(LocationId::addNewLocationButton)));
    }
    content.push_back(Spacer(72));
    // Kept out of content so that it stays in view while the places scroll. It is disabled as long
    // as the selection holds the same places as the stored criteria.
    auto confirm = accessibilityIdentifier(
        lumaform::MainButton(model->confirmButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             Binding<bool>::constant(false), lumaform::LumaformColor(12),
                             [weak] {
                                 if (auto self = weak.lock()) self->confirm();
                             })
            .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
            .apply(lumaform::BottomButtonContainerViewModifier())
            .disabled(model->isSelectionUnchanged()),
        AccessibilityIdentifier::locationFilter(LocationId::confirmButton));
    // A copy that the destination closure below captures, so the pushed model stays alive for as
    // long as that closure does.
    const auto pushed = model->refreshLocation.get();
    // Reads the model afresh on each query and counts as inactive once the model is gone; writes
    // from the navigation side are passed on to the model.
    Binding<bool> active([weak] { auto self = weak.lock(); return self && self->isRefreshLocationActive(); },
                         [weak](bool value) {
                             if (auto self = weak.lock()) self->setRefreshLocationActive(value);
                         });
    // The link sits in the background with an empty label, so it shows nothing and is driven by
    // the binding alone.
    return VStack(Alignment::center, 0,
                  {ScrollView(VStack(Alignment::center, padding, std::move(content)).padding(padding), true, false), std::move(confirm)})
        .apply(lumaform::applyBackgroundStyle())
        .background(NavigationLink(EmptyView(), active, [pushed]() -> Node {
            // Covers the state in which no screen is pushed. Past the search case, std::get
            // expects the edit model and throws for anything else, so a third kind of pushed
            // screen would need its own branch.
            if (!pushed) return EmptyView();
            if (const auto* search = std::get_if<std::shared_ptr<SearchLocationViewModel>>(&*pushed))
                return screenContainer<SearchLocationViewContainer>(*search);
            return screenContainer<EditLocationFilterItemViewContainer>(std::get<std::shared_ptr<EditLocationFilterItemViewModel>>(*pushed));
        }));
}

Node LocationFilterViewContainer::body() const {
    return search_detail::pushedFilterScreen(Node(LocationFilterView{}), viewModel->title);
}

}  // namespace kestrova
