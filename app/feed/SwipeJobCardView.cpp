/*
 * Draws the swipe reminder card from its model: the icon beside a title and a description, on a
 * card background that depends on the colour scheme. Nothing here reacts to a touch or changes
 * state.
 */
#include "app/feed/SwipeJobCardView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using lumaform::FontWeight;
using lumaform::Typography;

views::Node SwipeJobCardView::body() const {
    const double padding = lumaform::LumaformConstant::defaultPadding;
    // The same pair of colours as the subscribed job-alert card, so the two cards match in either
    // scheme; change them together.
    const auto background = colorScheme.get() == views::ColorScheme::light ? 7 : 9;
    // The order of the modifiers matters: the frame and the first padding come before the card
    // style, so the card's surface takes them in, while the last padding comes after it and stays
    // outside as a margin.
    return views::HStack(views::Alignment::top, 12,
                         {lumaform::imageNamed(viewModel.iconName, {48, 48}),
                          views::VStack(views::Alignment::leading, 6,
                                        {views::TextVerbatim(viewModel.title)
                                             .apply(lumaform::typography(Typography::body, FontWeight(4)))
                                             .foregroundColor(views::Color::white()),
                                         views::TextVerbatim(viewModel.description)
                                             .apply(lumaform::typography(Typography::bodySmall, FontWeight(2)))
                                             .foregroundColor(views::Color::white())})})
        .frame(views::Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(),
                                        .alignment = views::Alignment::leading})
        .padding(lumaform::setPadding(12, padding))
        .apply(lumaform::applyCardStyle(false, lumaform::LumaformColor(14), lumaform::LumaformColor(background)))
        .padding(lumaform::setPadding(padding, 0))
        .accessibilityIdentifier(
            AccessibilityIdentifier::swipeJobCard(AccessibilityIdentifier::SwipeJobAccessibilityIdentifier::swipeJobCard)
                .identifier());
}

}  // namespace kestrova
