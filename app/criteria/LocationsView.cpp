/*
 * Draws the screen where locations are chosen and presents the place search over it. The body is
 * rebuilt from the model's published values: an optional banner, then either a placeholder field
 * or the chosen locations with an add button, and a next button below the scrolled content. Taps
 * go back through weak references to the model, as method calls or subject sends. The container
 * watches the search model separately and shows a sheet while there is one.
 */
#include "app/criteria/LocationsView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using LocationsId = AccessibilityIdentifier::LocationsIdentifier;

// Whether the sheet shows is decided by the pointer alone: a non-null sheet presents it, and null
// takes it away at the next build of the screen. The close closure therefore has to clear the
// caller's pointer, or the following build would present the sheet again.
Node presentPlaceSearch(const Node& screen, const std::shared_ptr<PlaceSearchSheet>& sheet, std::function<void()> close,
                        std::function<void()> onDismiss) {
    // The binding reads this fixed value, so a dismissal doesn't alter it; the change has to come
    // from the model through close.
    const bool shown = sheet != nullptr;
    return screen.sheet(Binding<bool>([shown] { return shown; },
                                      [close](bool presented) {
                                          // Only a change to false is acted on, because
                                          // presentation starts from the model and not from the
                                          // binding.
                                          if (!presented && close) close();
                                      }),
                        [sheet] { return sheet && sheet->content ? sheet->content() : EmptyView(); }, std::move(onDismiss));
}

Node LocationsView::body() const {
    auto model = viewModel.get();
    std::weak_ptr<LocationsViewModel> weak = model;
    // One closure serves both the placeholder field and the add button, so the two open the search
    // in the same way.
    auto add = [weak] {
        if (auto self = weak.lock()) self->addLocation();
    };
    std::vector<Node> content;
    if (const auto& banner = model->errorAlertBanner.get()) {
        content.push_back(accessibilityIdentifier(lumaform::AlertBannerView(*banner), AccessibilityIdentifier::locations(LocationsId::alertBanner)));
    }
    const auto& items = model->locationItems.get();
    // Without locations the add button is left out and the placeholder field takes its place, the
    // whole field reacting to a tap.
    if (items.empty()) {
        auto field = HStack(Alignment::center, lumaform::LumaformConstant::defaultPadding,
                            {lumaform::image(lumaform::LumaformImage(73), ui::CGSize{24, 24}).foregroundColor(lumaform::designColor(0)),
                             TextVerbatim(model->noLocationPlaceholder)
                                 .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
                                 .foregroundColor(lumaform::designColor(8))
                                 .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading})})
                         .apply(lumaform::TextFieldBorderViewModifier(false, false))
                         .onTapGesture(add);
        content.push_back(accessibilityIdentifier(field, AccessibilityIdentifier::locations(LocationsId::noLocationView)));
    } else {
        for (const auto& item : items) {
            // The location is copied into the closure because the tap comes after this loop, when
            // the item referred to may have been replaced.
            auto location = item.location;
            content.push_back(accessibilityIdentifier(Button(TextVerbatim(item.value),
                                                             [weak, location] {
                                                                 if (auto self = weak.lock()) self->didSelectLocationSubject.send(location);
                                                             })
                                                          .apply(lumaform::PickerButtonStyle(item.title, item.value)),
                                                      AccessibilityIdentifier::locations(LocationsId::locationItem)));
            // The status is a separate line under its location, added only when there is text, so
            // settled locations leave no gap in the stack.
            if (!item.status.empty()) {
                content.push_back(TextVerbatim(item.status)
                                      .apply(lumaform::typography(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                                      .foregroundColor(lumaform::designColor(8))
                                      .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(),
                                                               .alignment = Alignment::leading}));
            }
        }
        content.push_back(accessibilityIdentifier(
            lumaform::MainButton(model->addLocationButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                 Binding<bool>::constant(false), lumaform::LumaformColor(12), add)
                .apply(lumaform::LeftImageGhostButtonStyle(lumaform::LumaformImage(90).name())),
            AccessibilityIdentifier::locations(LocationsId::addNewLocationButton)));
    }
    // Leaves at least 72 of room after the last element of the scrolled content.
    content.push_back(Spacer(72));
    // The button stays visible but is disabled while the list is empty, so the step can be
    // finished only with one location or more. It lies outside the scroll view and doesn't move
    // with the content.
    auto next = accessibilityIdentifier(
        lumaform::MainButton(model->nextStepButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             Binding<bool>::constant(false), lumaform::LumaformColor(12),
                             [weak] {
                                 if (auto self = weak.lock()) self->didFinishSubject.send(reactive::Unit{});
                             })
            .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
            .apply(lumaform::BottomButtonContainerViewModifier())
            .disabled(items.empty()),
        AccessibilityIdentifier::locations(LocationsId::nextStepButton));
    // The screen view is tracked on each appearance, not once per model, so coming back to this
    // screen counts again.
    return VStack(Alignment::center, 0,
                  {ScrollView(Node(TitleView{VStack(Alignment::center, lumaform::LumaformConstant::defaultPadding, std::move(content)),
                                             model->title, std::nullopt, std::nullopt}),
                              true, false),
                   std::move(next)})
        .apply(lumaform::applyBackgroundStyle())
        .onAppear([weak] {
            if (auto self = weak.lock()) self->trackScreenViewed();
        });
}

// The sheet is attached here rather than in LocationsView, so it covers the whole screen node.
// Swiping it away or otherwise dismissing it runs closeSearch if the model still exists.
Node LocationsViewContainer::body() const {
    auto model = viewModel.get();
    std::weak_ptr<LocationsViewModel> weak = model;
    return presentPlaceSearch(Node(LocationsView{}).navigationBarHidden(false), model->searchLocationViewModel.get(), [weak] {
        if (auto self = weak.lock()) self->closeSearch();
    });
}

}  // namespace kestrova
