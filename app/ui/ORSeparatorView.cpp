/*
 * Sets the localized word between two lines from the same closure, so both sides look alike.
 */
#include "app/ui/ORSeparatorView.h"

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node ORSeparatorView::body() const {
    // Only the height is fixed, at one point; the open width lets each line stretch into the space
    // left beside the word.
    auto line = [] { return Rectangle().frame(std::nullopt, 1).foregroundColor(lumaform::designColor(10)); };
    return HStack(Alignment::center, 12,
                  {line(),
                   TextVerbatim(localized("upload_resume_mode_view_divider_title"))
                       .apply(lumaform::typography(lumaform::Typography::label, lumaform::FontWeight(5)))
                       .foregroundColor(lumaform::designColor(7)),
                   line()});
}

}  // namespace kestrova
