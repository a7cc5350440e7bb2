/*
 * Builds centred headers from lumaform components: a screen header stacked above the caller's
 * content, a plain text dressed as such a title, and a three-part row for sheets. The functions
 * keep no state between calls; they return a node that the caller places in its own tree.
 */
#include "app/ui/TitleView.h"

#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node TitleView::body() const {
    std::optional<lumaform::TitleComponentStringType> sub;
    if (subtitle) sub = lumaform::TitleComponentStringType::plain(*subtitle);
    // The outer inset of 16 covers the header and the content alike, so side padding that the
    // content adds itself comes on top of it.
    return VStack(Alignment::center, lumaform::LumaformConstant::defaultPadding,
                  {lumaform::TitleComponentView(title, sub, imageName).padding(Edge::top, 36).padding(Edge::bottom, 20),
                   content})
        .padding(Edge::horizontal, 16);
}

Node TitleView::makeTitle(const Node& text) {
    const double p = lumaform::LumaformConstant::defaultPadding;
    // The 36 above and 20 below repeat the paddings in body(); change both together.
    // fixedSize(false, true) lets the width follow the parent while the height grows, so a long
    // title wraps instead of being cut.
    return text.apply(lumaform::typography(lumaform::Typography::headingMedium, lumaform::FontWeight(5)))
        .accessibilityIdentifier(
            AccessibilityIdentifier::titleView(AccessibilityIdentifier::TitleViewIdentifier::title).identifier())
        .padding(EdgeInsets{36, p, 20, p})
        .multilineTextAlignment(Alignment::center)
        .fixedSize(false, true);
}

Node TitleView::sheetHeader(const std::string& cancelTitle, const std::string& title,
                             const AccessibilityIdentifier& cancelIdentifier, std::function<void()> cancel) {
    // The two spacers share the free width equally, which is what centres the title between the
    // cancel button and its hidden twin.
    return HStack(Alignment::center, std::nullopt,
                  {accessibilityIdentifier(Button(TextVerbatim(cancelTitle)
                                                      .apply(lumaform::typography(lumaform::Typography::navigation, lumaform::FontWeight(2))),
                                                  std::move(cancel)),
                                           cancelIdentifier),
                   Spacer(),
                   TextVerbatim(title)
                       .apply(lumaform::typography(lumaform::Typography::navigation, lumaform::FontWeight(4)))
                       .lineLimit(1),
                   Spacer(), TextVerbatim(cancelTitle).hidden()})
        .foregroundColor(lumaform::designColor(7));
}

}  // namespace kestrova
