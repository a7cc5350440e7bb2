/*
 * Draws a title and a detail line as two stacked labels in one tinted, outlined box. Both texts
 * are shown verbatim as the view model holds them; nothing is computed or kept here.
 */
#include "app/jobdetails/CandidateCountView.h"

#include <limits>

#include "platform/lumaform/Components.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

views::Node CandidateCountView::body() const {
    using lumaform::FontWeight;
    using lumaform::Typography;
    const auto colour = lumaform::designColor(7);
    auto title = views::Label(views::TextVerbatim(viewModel.title)
                                  .apply(lumaform::typography(Typography::bodySmall, FontWeight(4)))
                                  .foregroundColor(colour),
                              lumaform::image(lumaform::LumaformImage(74), lumaform::size20).foregroundColor(colour));
    // A clear square as the icon, so that the detail lines up under the title's text.
    auto detail = views::Label(views::TextVerbatim(viewModel.detail)
                                   .apply(lumaform::typography(Typography::caption2, FontWeight(2)))
                                   .foregroundColor(colour),
                               views::ColorView(views::Color::clear()).frame(20, 20));
    // The frame stretches to the offered width before the padding, background and overlay are
    // applied, so the tint and outline take the stretched, padded size instead of hugging the
    // texts. Colour 16 serves twice: at a tenth of its opacity for the fill, and as it is for the
    // outline of width 1.
    return views::VStack(views::Alignment::leading, 0, {title, detail})
        .multilineTextAlignment(views::Alignment::leading)
        .frame({.maxWidth = std::numeric_limits<double>::infinity(), .alignment = views::Alignment::leading})
        .padding(lumaform::setPadding(lumaform::LumaformConstant::defaultPadding, 8))
        .background(lumaform::designColor(16).opacity(0.1))
        .overlay(views::Rectangle().apply(lumaform::RoundedCorner(lumaform::LumaformConstant::cornerRadius,
                                                              static_cast<lumaform::Corner>(12)))
                     .apply(views::stroke(lumaform::designColor(16), 1)));
}

}  // namespace kestrova
