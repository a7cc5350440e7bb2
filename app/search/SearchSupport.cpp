#include "app/search/SearchSupport.h"

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/ui/LocationListText.h"
#include "clients/Localization/Localization.h"

namespace kestrova::search_detail {

std::string localize(const char* key, std::optional<std::int64_t> count,
                     const std::map<std::string, std::string>& substitutions) {
    return localized(key, count, substitutions);
}

lumaform::AlertBannerViewModel technicalErrorBanner() {
    return lumaform::AlertBannerViewModel(localize("technical_error_message"), 0);
}

std::optional<UserProfile> signedInProfile() {
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    return sessionManager->sessionSubject.value().state.profile();
}

std::string placeText(const GooglePlaceLocation& location) { return LocationListText::computeLocation(location); }

std::string countedText(const std::string& name, std::int64_t count) {
    return name + " (" + std::to_string(count) + ")";
}

}  // namespace kestrova::search_detail
