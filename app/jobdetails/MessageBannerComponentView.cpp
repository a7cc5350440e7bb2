/*
 * Draws the banner as one full-width strip of text, with the wording taken from the view model and
 * the colours chosen by its kind.
 */
#include "app/jobdetails/MessageBannerComponentView.h"

#include <limits>

#include "app/core/AppEnvironment.h"
#include "clients/Localization/Localization.h"
#include "models/DateHelpers/DateFormatters.h"
#include "platform/lumaform/Components.h"
#include "platform/views/Primitives.h"

namespace kestrova {

views::Node MessageBannerComponentView::body() const {
    // One flag picks both colours, so they change as a pair: text 8 on background 14 when
    // archived, 13 on 7 when applied.
    const bool archived = viewModel.kind() == MessageBannerComponentViewModel::Kind::jobArchived;
    return views::TextVerbatim(viewModel.title())
        .apply(lumaform::typography(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
        .foregroundColor(lumaform::designColor(archived ? 8 : 13))
        .padding(lumaform::setPadding(16, 4))
        .frame({.maxWidth = std::numeric_limits<double>::infinity(), .minHeight = 30})
        .background(lumaform::designColor(archived ? 14 : 7));
}

}  // namespace kestrova
