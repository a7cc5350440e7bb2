/*
 * Looks a message key up in the localized texts and wraps the result in a banner of the error
 * type.
 */
#include "app/ui/ErrorBanner.h"

#include "app/core/Localized.h"

namespace kestrova {

lumaform::AlertBannerViewModel errorBannerFor(std::string_view key) {
    return lumaform::AlertBannerViewModel(localized(key), lumaform::AlertBannerType::error);
}

lumaform::AlertBannerViewModel technicalErrorBanner() { return errorBannerFor("technical_error_message"); }

}  // namespace kestrova
