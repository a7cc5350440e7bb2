/*
 * Lays out the organiser section as a full-width coloured block with a divider above and below,
 * the title on top and the organiser's row under it.
 */
#include "app/events/OrganizationSectionView.h"

#include <limits>

#include "app/core/Localized.h"
#include "platform/lumaform/Components.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

views::Node OrganizationSectionView::body() const {
    using namespace views;
    using lumaform::FontWeight;
    const double padding = lumaform::LumaformConstant::defaultPadding;
    auto title = HStack(Alignment::center, std::nullopt,
                        {TextVerbatim(viewModel.title)
                             .apply(lumaform::typography(lumaform::Typography::body, FontWeight(4)))
                             .foregroundColor(lumaform::designColor(7)),
                         Spacer()});
    // The order of modifiers matters: the background comes after the padding and the widening, so
    // the colour also fills the margins and the full width.
    auto inner = VStack(Alignment::leading, 0, {title, Node(OrganizationView{viewModel.organizationViewModel}).padding(Edge::top, 12)})
                     .padding(EdgeInsets{20, padding, 20, padding})
                     .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity()})
                     .background(ColorView(lumaform::designColor(13)));
    // The dividers stay outside the padded block and so are not inset with its content.
    return VStack(Alignment::center, 0, {Divider(), inner, Divider()});
}

}  // namespace kestrova
