/*
 * Builds the content of the shortlist-enabled cards and draws any of them with one shared layout.
 * Each factory passes an image name, two text keys and an identifier to one helper, which looks up
 * the texts and returns a plain value. The view stacks illustration, texts and the supplied action
 * element, so a card with a button or a switch differs from a plain one only in the content it is
 * given.
 */
#include "app/shortlist/ShortlistEnabledCardView.h"

#include <limits>

#include "app/core/Localized.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using CardId = AccessibilityIdentifier::ShortlistEnabledIdentifiers;

namespace {

ShortlistEnabledCardViewModel card(const char* iconName, const char* titleKey, const char* bodyKey, CardId identifier) {
    // The values follow the field order of the struct. Title and body are both strings, so
    // swapping them would still compile.
    return {iconName, localized(titleKey), localized(bodyKey), AccessibilityIdentifier::shortlistEnabled(identifier)};
}

}  // namespace

ShortlistEnabledCardViewModel ShortlistEnabledCardViewModel::visibility() {
    return card("binoculars", "shortlist_enabled_view_visibility_card_title", "shortlist_enabled_view_visibility_card_body",
                CardId::visibilityCard);
}
ShortlistEnabledCardViewModel ShortlistEnabledCardViewModel::experienceFilled() {
    return card("validation", "shortlist_enabled_view_experience_filled_card_title", "shortlist_enabled_view_experience_filled_card_body",
                CardId::experienceFilledCard);
}
// Chosen when the profile's experience list is empty: no entries give this card, one or more give
// the filled one.
ShortlistEnabledCardViewModel ShortlistEnabledCardViewModel::experienceNotFilled() {
    return card("experiences", "shortlist_enabled_view_experience_not_filled_card_title",
                "shortlist_enabled_view_experience_not_filled_card_body", CardId::experienceNotFilledCard);
}
ShortlistEnabledCardViewModel ShortlistEnabledCardViewModel::notificationActivated() {
    return card("notification_enabled", "shortlist_enabled_view_notification_activated_card_title",
                "shortlist_enabled_view_notification_activated_card_body", CardId::notificationActivatedCard);
}
// Stands for every status other than authorized, so a student who was never asked for permission
// sees it as well as one who refused.
ShortlistEnabledCardViewModel ShortlistEnabledCardViewModel::notificationNotActivated() {
    return card("notification_disabled", "shortlist_enabled_view_notification_not_activated_card_title",
                "shortlist_enabled_view_notification_not_activated_card_body", CardId::notificationNotActivatedCard);
}
// Its text keys hold "intersted" where the identifier holds "interested".
ShortlistEnabledCardViewModel ShortlistEnabledCardViewModel::interestedOnJob() {
    return card("job_check", "shortlist_enabled_view_intersted_on_job_card_title", "shortlist_enabled_view_intersted_on_job_card_body",
                CardId::interestedOnJobCard);
}

Node ShortlistEnabledCardView::body() const {
    // The unlimited maximum width lets the texts fill the card, whatever their length.
    // fixedSize(false, true) leaves the width to the parent but takes the full height the text
    // needs, so a long translation wraps onto more lines instead of being cut.
    auto texts = VStack(Alignment::center, 8,
                        {TextVerbatim(viewModel.title)
                             .font(lumaform::font(lumaform::Typography::subhead, lumaform::FontWeight(6)))
                             .foregroundColor(lumaform::designColor(7)),
                         TextVerbatim(viewModel.body)
                             .font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)))
                             .foregroundColor(lumaform::designColor(7))})
                     .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity()})
                     .fixedSize(false, true)
                     .multilineTextAlignment(Alignment::center);
    // The identifier covers the illustration and the texts, not the action below them.
    auto header = accessibilityIdentifier(
        Group({Image(viewModel.iconName).resizable().frame(96, 96, Alignment::center).accessibilityHidden(true), texts}),
        viewModel.accessibilityIdentifier);
    // Padding comes before the card style, so the background also covers the insets; the bottom
    // one is 24 and the others are the default. The action element gets 4 more above it than the
    // stack's own spacing.
    return VStack(Alignment::center, lumaform::LumaformConstant::defaultPadding, {header, content.padding(Edge::top, 4)})
        .padding(EdgeInsets{lumaform::LumaformConstant::defaultPadding, lumaform::LumaformConstant::defaultPadding, 24,
                            lumaform::LumaformConstant::defaultPadding})
        .apply(lumaform::applyCardStyle(false, lumaform::LumaformColor(14), lumaform::LumaformColor(13)));
}

}  // namespace kestrova
