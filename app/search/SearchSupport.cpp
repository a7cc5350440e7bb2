#include "app/search/SearchSupport.h"

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/ui/LocationListText.h"
#include "clients/Localization/Localization.h"

namespace kestrova::search_detail {

lumaform::AlertBannerViewModel technicalErrorBanner() {
    return lumaform::AlertBannerViewModel(localized("technical_error_message"), 0);
}

std::string placeText(const GooglePlaceLocation& location) { return LocationListText::computeLocation(location); }

std::string countedText(const std::string& name, std::int64_t count) {
    return name + " (" + std::to_string(count) + ")";
}

}  // namespace kestrova::search_detail
