/*
 * Draws a navigation bar with a one-line title, flexible space and trailing content over a
 * background that follows the style. The style and the colour scheme are read each time the body
 * is built, and the bar and its title carry separate accessibility identifiers.
 */
#include "app/ui/BigTitleNavigationView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using Identifier = AccessibilityIdentifier::BigTitleNavigationViewIdentifier;

Node BigTitleNavigationView::body() const {
    const bool opaque = style.get() == BigTitleNavigationViewStyle::opaque;
    // Both backgrounds reach under the top safe area; only the opaque one casts a shadow.
    Node background = opaque ? ColorView(lumaform::designColor(13))
                                   .ignoresSafeArea(Edge::top)
                                   .apply(lumaform::dropShadow(lumaform::ShadowType::iOS))
                             : ColorView(lumaform::designColor(19)).ignoresSafeArea(Edge::top);
    // The change of background fades with the style; a transaction without animations keeps it.
    background = background.animation(Animation::easeInOut(), opaque ? "opaque" : "transluent");

    // A long title shrinks to half its size before it is cut off.
    Node titleText = TextVerbatim(title)
                         .apply(lumaform::typography(lumaform::Typography::headingBig, lumaform::FontWeight(5)))
                         .lineLimit(1)
                         .apply(minimumScaleFactor(0.5))
                         .accessibilityIdentifier(AccessibilityIdentifier::bigTitleNavigationView(Identifier::title).identifier());

    Node::FrameLimits limits;
    limits.maxWidth = std::numeric_limits<double>::infinity();
    limits.alignment = Alignment::center;

    // The modifier order matters: the inner padding comes before the background and is coloured
    // with it, while the bottom gap comes after and stays uncoloured. The contain behaviour keeps
    // the children as elements of their own, so the title's identifier can still be found inside
    // the bar.
    return HStack(Alignment::top, std::nullopt, {titleText, Spacer(0), traillingContent})
        .padding(EdgeInsets{6, 16, 4, 12})
        .frame(limits)
        .background(background, Alignment::center)
        .accessibilityAddTraits("header")
        // A hairline gap under the bar in the light scheme.
        .padding(Edge::bottom, colorScheme.get() == ColorScheme::light ? 0.5 : 0)
        .accessibilityElement(Node::ChildBehavior::contain)
        .accessibilityIdentifier(AccessibilityIdentifier::bigTitleNavigationView(Identifier::navigationBar).identifier());
}

}  // namespace kestrova
