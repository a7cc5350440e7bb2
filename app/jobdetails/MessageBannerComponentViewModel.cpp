/*
 * Turns the banner's kind, and for an application its date, into the text to show.
 */
#include "app/jobdetails/MessageBannerComponentViewModel.h"

#include <limits>

#include "app/core/AppEnvironment.h"
#include "clients/Localization/Localization.h"
#include "models/DateHelpers/DateFormatters.h"
#include "platform/lumaform/Components.h"
#include "platform/views/Primitives.h"

namespace kestrova {

std::string MessageBannerComponentViewModel::title() const {
    const auto& localization = *AppEnvironment::current().localization;
    // Returns before date_ is read, because an archived banner holds only a default date with no
    // meaning.
    if (kind_ == Kind::jobArchived) return localization.localize("job_details_expired_description_title");
    return localization.localize("job_details_already_applied_description_with_date_title", std::nullopt,
                                 {{"date", dayMonthFullYearSlashSeparationFormatter().string(date_)}});
}

}  // namespace kestrova
