/*
 * Draws the shortlist-enabled screen from its models and sends what the student does back to them.
 * The container adds the bar and the appearance work, the inner view lays out animation, title and
 * cards, and the experience and notification cards choose their content from their own model's
 * state. Views change no state directly: taps go out through subjects, and the switch goes through
 * the notification model. A changed state then redraws the card.
 */
#include "app/shortlist/ShortlistEnabledView.h"

#include <limits>

#include "AnimationView/AnimationView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/shortlist/ShortlistOptinSupport.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/ui/UIFontMetrics.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using CardId = AccessibilityIdentifier::ShortlistEnabledIdentifiers;

// The library's tokens chosen here: the add button's title in weight 2 with progress colour 12,
// the switch's label in weight 4 on colour 19 with a border of colour 14.

Node ShortlistEnabledViewContainer::body() const {
    auto model = viewModel.get();
    // The closures below are stored in the view tree, so they hold the model weakly and do not
    // prolong its life.
    std::weak_ptr<ShortlistEnabledViewModel> weak = model;
    // The inner view is made without a model: it finds the same one in the environment.
    return Node(ShortlistEnabledView{})
        .navigationBarHidden(false)
        .navigationTitle("")
        .navigationBarTitleDisplayMode("inline")
        .toolbar(ToolbarPlacement::leading, lumaform::CloseButton([weak] {
                     // Only a signal: the dismissal itself is up to the coordinator that listens
                     // to it.
                     if (auto self = weak.lock()) self->didCloseSubject.send(reactive::Unit{});
                 }))
        .onAppear([weak] {
            if (auto self = weak.lock()) self->trackScreenView();
            // From now on a successful opt-in on this device no longer asks for this screen.
            shortlist_detail::storeCongratulationShown();
        });
}

Node ShortlistEnabledView::body() const {
    auto model = viewModel.get();
    return GeometryReader([model](const GeometryProxy& geometry) {
               // The experience card is given its own model as environment object, since the
               // screen's model is of another type. The two plain cards get an empty view as their
               // action.
               auto cards = VStack(Alignment::center, 24,
                                   {Node(ShortlistEnabledCardView{model->visibilityCardViewModel, EmptyView()}),
                                    Node(ShortlistEnabledExperienceCardView{}).environmentObject(model->experienceCardViewModel.get()),
                                    // A new authorisation status turns the card with the default animation.
                                    Node(ShortlistEnabledNotificationCardView{model->notificationCardViewModel})
                                        .animation(Animation{"default"}),
                                    Node(ShortlistEnabledCardView{model->interestedOnJobCardViewModel, EmptyView()})});
               // The animation is listed first but has zIndex 1, so it plays over the title and
               // cards. Its height follows the width: 400 points wide gives 400 * 0.56 = 224
               // points high.
               return ScrollView(ZStack(Alignment::top,
                                        {Node(AnimationView(model->animationName, animation::LoopMode::playOnce()))
                                             .frame(std::nullopt, geometry.size.width * 0.56)
                                             .zIndex(1),
                                         Node(TitleView{cards, model->title, std::nullopt, std::nullopt})}))
                   .apply(lumaform::applyBackgroundStyle());
           });
}

Node ShortlistEnabledExperienceCardView::body() const {
    auto model = viewModel.get();
    const auto& state = model->state.get();
    if (state.kind == ShortlistEnabledExperienceCardViewModel::State::Kind::filled) {
        return Node(ShortlistEnabledCardView{state.card, EmptyView()});
    }
    std::weak_ptr<ShortlistEnabledExperienceCardViewModel> weak = model;
    // notFilled() always sets a button title, so the empty fallback only satisfies the optional
    // type.
    auto button = accessibilityIdentifier(
        lumaform::MainButton(state.buttonTitle.value_or(""), lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             Binding<bool>::constant(false), lumaform::LumaformColor(12),
                             [weak] {
                                 if (auto self = weak.lock()) self->redirectToAddExperienceSubject.send(reactive::Unit{});
                             })
            .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt)),
        AccessibilityIdentifier::shortlistEnabled(CardId::addExperienceButton));
    return Node(ShortlistEnabledCardView{state.card, button});
}

Node ShortlistEnabledNotificationCardView::body() const {
    auto model = viewModel.get();
    const auto& state = model->state.get();
    // There is no state until the first authorisation status arrives, and until then the card
    // takes no part in the list.
    if (!state) return EmptyView();
    if (state->kind == ShortlistEnabledNotificationCardViewModel::State::Kind::enabled) {
        return Node(ShortlistEnabledCardView{state->card, EmptyView()});
    }
    std::weak_ptr<ShortlistEnabledNotificationCardViewModel> weak = model;
    // The switch reads the model and keeps no value of its own. When a refusal sets isPushEnabled
    // back to false, the switch therefore returns to off by itself.
    Binding<bool> isOn([weak] { auto self = weak.lock(); return self && self->isPushEnabled.get(); },
                       [weak](bool value) {
                           // Goes through setPushEnabled rather than the published value, because
                           // switching on must also start the permission request.
                           if (auto self = weak.lock()) self->setPushEnabled(value);
                       });
    // The height of 56 is scaled with the system's text size, so a larger label still has room.
    // Padding comes before the background, so the colour reaches the border on both sides.
    auto toggle = accessibilityIdentifier(
        Toggle(TextVerbatim(state->toggleTitle.value_or("")).font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4))), isOn)
            .frame(std::nullopt, ui::UIFontMetrics::defaultMetrics().scaledValue(56))
            .padding(EdgeInsets{0, lumaform::LumaformConstant::defaultPadding, 0, lumaform::LumaformConstant::defaultPadding})
            .background(ColorView(lumaform::designColor(19)))
            .overlay(RoundedRectangle(lumaform::LumaformConstant::cornerRadius).apply(stroke(lumaform::designColor(14), 1))),
        AccessibilityIdentifier::shortlistEnabled(CardId::activeNotificationToggle));
    return Node(ShortlistEnabledCardView{state->card, toggle});
}

}  // namespace kestrova
