/*
 * Draws the screen for one saved location from its view model's published values: a banner when
 * there is an error, the location as a tappable row, and a delete button or a spinner at the
 * bottom. The container puts that content under a navigation bar and presents the place search
 * over it. Every tap or dismissal is passed to the view model, and the views change no state
 * themselves.
 */
#include "app/criteria/EditLocationView.h"

#include <limits>

#include "app/criteria/LocationsView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using EditLocationId = AccessibilityIdentifier::EditLocationIdentifier;

Node EditLocationView::body() const {
    auto model = viewModel.get();
    // The action closures can outlive this call, so they hold the model weakly: a tap after the
    // model is gone does nothing, and the buttons never keep it alive.
    std::weak_ptr<EditLocationViewModel> weak = model;
    std::vector<Node> content;
    if (const auto& banner = model->errorBannerViewModel.get()) {
        content.push_back(accessibilityIdentifier(lumaform::AlertBannerView(*banner), AccessibilityIdentifier::editLocation(EditLocationId::alertBanner))
                              .padding(Edge::top, lumaform::LumaformConstant::defaultPadding));
    }
    const auto& row = model->locationItemViewModel.get();
    content.push_back(accessibilityIdentifier(Button(TextVerbatim(row.value),
                                                     [weak] {
                                                         if (auto self = weak.lock()) self->editLocation();
                                                     })
                                                  .apply(lumaform::PickerButtonStyle(row.title, row.value))
                                                  .padding(Edge::top, lumaform::LumaformConstant::defaultPadding),
                                              AccessibilityIdentifier::editLocation(EditLocationId::locationToEditItem)));
    // Takes up the free height, so the banner and row stay at the top and what follows sits at the
    // bottom.
    content.push_back(Spacer());
    // The spinner replaces the delete button while loading, so a second delete cannot be tapped
    // from here; the row above keeps its action.
    if (model->isLoading.get()) {
        content.push_back(lumaform::ActivityIndicator(true, lumaform::LumaformColor(0), lumaform::ActivityIndicatorStyle::medium)
                              .padding(lumaform::LumaformConstant::defaultPadding));
    } else {
        content.push_back(accessibilityIdentifier(
            lumaform::MainButton(model->deleteButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                 Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                 [weak] {
                                     if (auto self = weak.lock()) self->deleteLocation();
                                 })
                .apply(lumaform::GhostButtonStyle(std::numeric_limits<double>::infinity(), lumaform::LumaformColor(17))),
            AccessibilityIdentifier::editLocation(EditLocationId::deleteButton)));
    }
    return VStack(Alignment::center, 0, std::move(content))
        .padding(Edge::horizontal, 16)
        .apply(lumaform::applyBackgroundStyle());
}

Node EditLocationViewContainer::body() const {
    auto model = viewModel.get();
    std::weak_ptr<EditLocationViewModel> weak = model;
    auto screen = Node(EditLocationView{}).navigationBarHidden(false).navigationTitle(model->title).navigationBarTitleDisplayMode("inline");
    // The search model is read anew on each pass, so what is presented follows the view model;
    // closing is asked of it, and the dismissal is reported to it separately.
    return presentPlaceSearch(
        screen, model->searchLocationViewModel.get(),
        [weak] {
            if (auto self = weak.lock()) self->closeSearch();
        },
        [weak] {
            if (auto self = weak.lock()) self->searchDidDismiss();
        });
}

}  // namespace kestrova
