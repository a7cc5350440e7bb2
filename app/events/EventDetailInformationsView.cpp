/*
 * Lays out the details block from a finished model: a title, a column of icon rows and an optional
 * explanation, framed by two dividers. It makes no decision about the event itself; an optional
 * the model left empty simply adds no node, so no gap appears in its place. The date row is always
 * there, and the others follow it in a fixed order.
 */
#include "app/events/EventDetailInformationsView.h"

#include <limits>

#include "app/core/Localized.h"
#include "app/ui/RemainingTime.h"
#include "models/DateHelpers/CalendarHelpers.h"
#include "models/DateHelpers/DateFormatters.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using lumaform::FontWeight;
using lumaform::LumaformColor;
using lumaform::LumaformImage;
using lumaform::Typography;

namespace {

using lumaform::FontWeight;
using lumaform::LumaformColor;
using lumaform::LumaformImage;
using lumaform::Typography;

}  // namespace

views::Node EventDetailInformationsView::body() const {
    using namespace views;
    const auto& model = *viewModel;
    auto icon = [](LumaformImage image, LumaformColor color) {
        return lumaform::image(image, lumaform::size24).foregroundColor(lumaform::designColor(color.rawValue));
    };
    // The weight is the caller's choice: the place uses 2 like the date's base text, while the
    // full and registration rows use 4 to stand out.
    auto plainRow = [&](const EventDetailInformationsViewModel::Row<std::string>& row, int weight) {
        return HStack(Alignment::top, lumaform::LumaformConstant::defaultPadding,
                      {icon(row.imageName, row.color),
                       TextVerbatim(row.title)
                           .apply(lumaform::typography(Typography::body, FontWeight(weight)))
                           .foregroundColor(lumaform::designColor(7))});
    };
    // Built apart from `plainRow` because its title is attributed text: the days in it already
    // carry their own heavier font, and the font given here matches the weight of the rest.
    std::vector<Node> rows{HStack(Alignment::top, lumaform::LumaformConstant::defaultPadding,
                                  {icon(model.date.imageName, model.date.color),
                                   lumaform::TextWithAttributedString(model.date.title, lumaform::font(Typography::body, FontWeight(2)))
                                       .foregroundColor(lumaform::designColor(7))})};
    if (model.location) rows.push_back(plainRow(*model.location, 2));
    if (model.eventFull) rows.push_back(plainRow(*model.eventFull, 4));
    if (model.registrationStatus) rows.push_back(plainRow(*model.registrationStatus, 4));
    std::vector<Node> column{TextVerbatim(model.title)
                                 .apply(lumaform::typography(Typography::body, FontWeight(4)))
                                 .foregroundColor(lumaform::designColor(7)),
                             VStack(Alignment::leading, 12, std::move(rows))};
    // Added to the outer column, not to the rows, so it is set off by the default padding instead
    // of the 12 between rows and has no icon.
    if (model.registrationStatusExplanation) {
        column.push_back(TextVerbatim(*model.registrationStatusExplanation)
                             .apply(lumaform::typography(Typography::bodySmall, FontWeight(2)))
                             .foregroundColor(lumaform::designColor(8)));
    }
    // The top gets its 20 separately, which is why the insets start with 0. The unlimited width
    // makes the block fill the line, and the leading alignment keeps short texts at the edge
    // although the surrounding stacks are centred.
    auto inner = VStack(Alignment::center, std::nullopt,
                        {VStack(Alignment::leading, lumaform::LumaformConstant::defaultPadding, std::move(column))})
                     .padding(Edge::top, 20)
                     .padding(EdgeInsets{0, lumaform::LumaformConstant::defaultPadding, lumaform::LumaformConstant::defaultPadding,
                                         lumaform::LumaformConstant::defaultPadding})
                     .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading});
    // The background is applied to the whole stack, so it also lies behind the dividers and the
    // padding; zero spacing keeps the dividers against the block.
    return VStack(Alignment::center, 0, {Divider(), inner, Divider()}).background(ColorView(lumaform::designColor(13)));
}

}  // namespace kestrova
