/*
 * Builds the opt-in card from the model's present values: the text and its link on the leading
 * side, the switch or a spinner after them. It keeps no state of its own, so what is drawn follows
 * the model each time `body` runs. Input travels the other way, through closures that call the
 * model or send on its subject.
 */
#include "app/shortlist/ShortlistOptionView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/Localized.h"
#include "app/ui/AlertPresenter.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using OptionId = AccessibilityIdentifier::ShortlistOptionIdentifier;

Node ShortlistOptionView::body() const {
    auto model = viewModel.get();
    // The closures below hold the model weakly, so the nodes do not keep it alive and a tap after
    // it is gone does nothing.
    std::weak_ptr<ShortlistOptionViewModel> weak = model;
    const auto infinity = std::numeric_limits<double>::infinity();
    auto explanation = accessibilityIdentifier(TextVerbatim(model->explanationText)
                                                   .font(lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                                                   .fixedSize(false, true)
                                                   .multilineTextAlignment(Alignment::leading)
                                                   .frame(Node::FrameLimits{.maxWidth = infinity, .alignment = Alignment::leading}),
                                               AccessibilityIdentifier::shortistOption(OptionId::explanationText));
    auto moreInformation = accessibilityIdentifier(
        lumaform::MainButton(model->moreInfoButtonTitle, lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(4)),
                             Binding<bool>::constant(false), lumaform::LumaformColor(12),
                             [weak] {
                                 if (auto self = weak.lock()) self->presentShortlistExplanationSubject.send(reactive::Unit{});
                             })
            .apply(lumaform::LinkButtonStyle()),
        AccessibilityIdentifier::shortistOption(OptionId::moreInformationButton));
    // The spinner follows the model's loading flag as it is published, in place of a view state
    // that would only mirror it.
    Node control;
    // While a request runs there is no switch to tap, so this card cannot start a second change
    // before the first has settled.
    if (model->isLoading.get()) {
        // Spinner and switch share the minimum width of 52, which keeps the text beside them
        // steadier when one replaces the other.
        control = lumaform::ActivityIndicator(true, lumaform::LumaformColor(0), lumaform::ActivityIndicatorStyle::medium)
                      .frame(Node::FrameLimits{.minWidth = 52});
    } else {
        // Reads the model's value; a change goes through the model, which decides whether it sticks.
        Binding<bool> isOn([weak] { auto self = weak.lock(); return self && self->isShortlistEnabled.get(); },
                           [weak](bool value) {
                               // With information missing, turning the switch on only raises the
                               // alert: the flag stays false and the getter above still reads off.
                               if (auto self = weak.lock()) self->setShortlistEnabled(value);
                           });
        control = accessibilityIdentifier(Toggle(Node(), isOn)
                                              .accessibilityLabel(localized("accessibility_shortlist_toggle"))
                                              .frame(Node::FrameLimits{.minWidth = 52}),
                                          AccessibilityIdentifier::shortistOption(OptionId::enableShortlistToggle));
    }
    // The badge takes the negated flag, so it goes as soon as the switch is turned on, before the
    // server answers, and returns if the opt-in is refused.
    auto row = HStack(Alignment::center, lumaform::LumaformConstant::defaultPadding,
                      {VStack(Alignment::leading, 8, {explanation, moreInformation}), control.animation(Animation{"default"})})
                   .padding(lumaform::LumaformConstant::defaultPadding)
                   .apply(lumaform::BadgeViewModifier(!model->isShortlistEnabled.get()));
    return alert(row, bind(model, &ShortlistOptionViewModel::alertViewModel));
}

}  // namespace kestrova
