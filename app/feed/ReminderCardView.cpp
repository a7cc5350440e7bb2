/*
 * Builds the view tree of a reminder card from its model: an icon beside three stacked texts,
 * wrapped in a button. Nothing is decided here; wording and icon are read from the model, and taps
 * and appearances are handed back to it, which does the tracking and runs the action.
 */
#include "app/feed/ReminderCardView.h"

#include <limits>

#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using lumaform::FontWeight;
using lumaform::Typography;

views::Node ReminderCardView::body() const {
    const auto model = viewModel;
    auto texts = views::VStack(views::Alignment::leading, 6,
                               {views::TextVerbatim(model->title)
                                    .apply(lumaform::typography(Typography::body, FontWeight(4)))
                                    .foregroundColor(views::Color::white()),
                                views::TextVerbatim(model->subTitle)
                                    .apply(lumaform::typography(Typography::bodySmall, FontWeight(2)))
                                    .foregroundColor(views::Color::white()),
                                views::TextVerbatim(model->fakeButtonTitle)
                                    .apply(lumaform::typography(Typography::body, FontWeight(4)))
                                    .foregroundColor(lumaform::designColor(0))});
    // The unlimited maximum width lets the card take all the width it is offered, and the leading
    // alignment keeps icon and texts at its start rather than centred.
    auto content = views::HStack(views::Alignment::top, 12, {lumaform::imageNamed(model->iconName, {48, 48}), std::move(texts)})
                       .frame(views::Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(),
                                                       .alignment = views::Alignment::leading})
                       .padding(lumaform::setPadding(12, lumaform::LumaformConstant::defaultPadding));
    // The model is captured weakly: the row owns it, and a tap may rebuild the feed.
    std::weak_ptr<ReminderCardViewModel> weak = model;
    return views::Button(std::move(content),
                         [weak] {
                             // The locked pointer keeps the model alive until didTap returns, even
                             // if the action drops the row; if the model is already gone, the tap
                             // does nothing.
                             if (auto card = weak.lock()) card->didTap();
                         })
        .apply(lumaform::CardButtonStyle())
        .recordModifier("cardButtonStyle", {{"style", "1"}})
        .accessibilityElement(views::Node::ChildBehavior::combine)
        .accessibilityIdentifier(AccessibilityIdentifier::reminderCard(model->identifier()).identifier())
        .onAppear([weak] {
            // This can fire again when the row scrolls back into view; the model's own flag keeps
            // the display from being tracked twice.
            if (auto card = weak.lock()) card->didAppear();
        });
}

}  // namespace kestrova
