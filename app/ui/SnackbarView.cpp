/*
 * Lays out one snackbar as a row of an optional icon and a message on a coloured band. The type
 * alone decides the icon and the band's colour. Showing and clearing it are left to the caller.
 */
#include "app/ui/SnackbarView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node SnackbarView::body() const {
    using Type = SnackbarViewModel::SnackbarType;
    std::vector<Node> row;
    if (viewModel.type == Type::information) {
        row.push_back(lumaform::image(lumaform::LumaformImage(26), lumaform::size24).foregroundColor(lumaform::designColor(0)));
    }
    // Fixed only vertically: the text wraps to the width offered and takes the height it needs
    // instead of being cut off.
    row.push_back(TextVerbatim(viewModel.message)
                      .apply(lumaform::typography(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                      .foregroundColor(lumaform::designColor(13))
                      .multilineTextAlignment(Alignment::leading)
                      .fixedSize(false, true));
    Node::FrameLimits wide;
    wide.maxWidth = std::numeric_limits<double>::infinity();
    wide.alignment = Alignment::leading;
    const double p = lumaform::LumaformConstant::defaultPadding;
    const int colour = viewModel.type == Type::positiveInformation ? 2 : 7;
    // Order matters here: the background follows the frame and padding, so it covers both. Only
    // the colour runs into the bottom safe area; the text stays above it.
    return HStack(Alignment::center, 12, row)
        .frame(wide)
        .padding(EdgeInsets{12, p, 12, p})
        .background(ColorView(lumaform::designColor(colour)).ignoresSafeArea(Edge::bottom))
        .accessibilityElement(Node::ChildBehavior::ignore)
        .accessibilityIdentifier(
            AccessibilityIdentifier::snackBarView(AccessibilityIdentifier::SnackBarViewIdentifier::snackBar).identifier());
}

}  // namespace kestrova
