#include "app/feed/SwipeRowParts.h"

#include <limits>
#include <string>

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/ui/SideView.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Node.h"
#include "platform/views/Primitives.h"
#include "platform/views/Style.h"

namespace kestrova::swipe_row {

namespace {

// How far the side labels sit outside the row.
constexpr double kSideLabelOutset = 40;
// How far the card must move before the row shows the colour of the coming decision.
constexpr double kColourThreshold = 30;

}  // namespace

views::Node sideLabel(const char* iconName, const char* titleKey, bool leading, double offset) {
    const auto alignment = leading ? views::Alignment::leading : views::Alignment::trailing;
    // The save label's trailing edge sits 40 points before the row's leading edge (the delete
    // label mirrors it), so both travel in from outside the row with the card.
    auto label = views::Node(SideView{{iconName, localized(titleKey)}})
                     .recordModifier("alignmentGuide", {{"alignment", leading ? "leading" : "trailing"},
                                                        {"value", leading ? "trailing + 40" : "leading - 40"},
                                                        {"outset", views::formatNumber(kSideLabelOutset)}});
    return views::VStack(alignment, std::nullopt, {label})
        .frame({.maxWidth = std::numeric_limits<double>::infinity(), .alignment = alignment})
        .offset(offset, 0);
}

views::Color rowColour(double offset) {
    if (offset > kColourThreshold) return lumaform::designColor(4);
    if (offset < -kColourThreshold) return views::Color::black();
    return lumaform::designColor(19);
}

views::Animation restingSpring() {
    auto spring = views::Animation::spring(0.55);
    spring.dampingFraction = 0.825;
    spring.blendDuration = 0;
    return spring;
}

}  // namespace kestrova::swipe_row
