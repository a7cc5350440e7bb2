/*
 * Builds the screen for editing one chosen place as a tree of nodes read from the view model. An
 * error banner comes first when there is one, then the place field, then the delete button pushed
 * down by a spacer. Taps go back to the model through weak pointers. The place search is pushed by
 * a hidden navigation link that is active while the model holds a search model, so the model alone
 * decides whether the search is open. The container adds the navigation bar.
 */
#include "app/search/filters/EditLocationFilterItemView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/Localized.h"
#include "app/core/ScreenHosting.h"
#include "app/search/SearchSupport.h"
#include "app/search/filters/FilterScreenParts.h"
#include "app/search/filters/SearchLocationView.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using EditId = AccessibilityIdentifier::EditLocationFilterIdentifier;

Node EditLocationFilterItemView::body() const {
    constexpr double padding = lumaform::LumaformConstant::defaultPadding;
    auto model = viewModel.get();
    // The closures below take this weak pointer, so the tree does not keep the model alive and a
    // tap that arrives after the model is gone does nothing.
    std::weak_ptr<EditLocationFilterItemViewModel> weak = model;
    std::vector<Node> content;
    if (const auto& banner = model->errorBannerViewModel.get()) {
        content.push_back(accessibilityIdentifier(lumaform::AlertBannerView(*banner), AccessibilityIdentifier::editLocationFilter(EditId::alertBanner)));
    }
    const auto& item = model->locationItemViewModel.get();
    // The value is passed both as the button's own text and to the picker style, which also
    // receives the placeholder.
    content.push_back(accessibilityIdentifier(Button(TextVerbatim(item.value),
                                                     [weak] {
                                                         if (auto self = weak.lock()) self->changeLocation();
                                                     })
                                                  .apply(lumaform::PickerButtonStyle(item.title, item.value)),
                                              AccessibilityIdentifier::editLocationFilter(EditId::locationItem)));
    content.push_back(Spacer());
    content.push_back(accessibilityIdentifier(
        lumaform::MainButton(model->deleteButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             Binding<bool>::constant(false), lumaform::LumaformColor(12),
                             [weak] {
                                 if (auto self = weak.lock()) self->deleteLocation();
                             })
            .apply(lumaform::GhostButtonStyle(std::numeric_limits<double>::infinity(), lumaform::LumaformColor(17)))
            .recordModifier("contentShape", {{"shape", "rectangle"}}),
        AccessibilityIdentifier::editLocationFilter(EditId::deleteButton)));
    // The destination closure keeps the search model found at this rendering, while the binding
    // asks the live model. After the model drops its search, a tree built earlier can therefore
    // still draw its destination; with no search at rendering time, the destination is an empty
    // view.
    auto search = model->searchLocationViewModel.get();
    Binding<bool> active([weak] { auto self = weak.lock(); return self && self->isSearchLocationActive(); },
                         [weak](bool value) {
                             if (auto self = weak.lock()) self->setSearchLocationActive(value);
                         });
    return VStack(Alignment::center, 0, std::move(content))
        .padding(EdgeInsets{padding, padding, 0, padding})
        .apply(lumaform::applyBackgroundStyle())
        .background(NavigationLink(EmptyView(), active, [search] {
            return search ? screenContainer<SearchLocationViewContainer>(search) : EmptyView();
        }));
}

Node EditLocationFilterItemViewContainer::body() const {
    // Like every pushed filter screen, it shows its bar itself: the place search pushed over it
    // hides it, and whichever way that is left, this screen comes back with its title and back button.
    return search_detail::pushedFilterScreen(Node(EditLocationFilterItemView{}), viewModel->title);
}

}  // namespace kestrova
