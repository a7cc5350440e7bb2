#include "app/criteria/CriteriaSupport.h"

#include <cstdint>
#include <memory>

#include "UserProfileService/ProfileSettingForms.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SignedInProfile.h"
#include "clients/Localization/Localization.h"
#include "platform/reactive/Fail.h"
#include "services/Services/Services.h"

namespace kestrova::criteria_detail {

SearchCriteria signedInSearchCriteria() {
    auto profile = signedInProfile();
    return profile ? profile->searchCriteria : SearchCriteria{};
}

reactive::AnyPublisher<UserProfile, UserProfileServiceError> setSearchCriteria(const SetSearchCriteriaForm& form) {
    const auto& services = AppEnvironment::current().services;
    if (!services->userProfile.setSearchCriteria) environmentFieldMissing("services.userProfile.setSearchCriteria");
    return services->userProfile.setSearchCriteria(form);
}

reactive::AnyPublisher<UserProfile, UserProfileServiceError> setLanguages(const std::vector<SpeakLanguage>& languages) {
    const auto& services = AppEnvironment::current().services;
    if (!services->userProfile.setLanguages) environmentFieldMissing("services.userProfile.setLanguages");
    return services->userProfile.setLanguages(languages);
}

}  // namespace kestrova::criteria_detail

#include "models/DateHelpers/CalendarHelpers.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"

namespace kestrova::criteria_detail {

std::string monthYearText(foundation::Date date) {
    foundation::DateFormatter formatter;
    formatter.setDateFormat(
        foundation::DateFormatter::dateFormatFromTemplate("MMMMyyyy", foundation::Locale::current()).value_or(""));
    formatter.setTimeZone(gregorianParis().timeZone());
    return formatter.string(date);
}

bool sameParisMonth(foundation::Date a, foundation::Date b) {
    const auto& paris = gregorianParis();
    return paris.component(foundation::CalendarComponent::year, a) == paris.component(foundation::CalendarComponent::year, b) &&
           paris.component(foundation::CalendarComponent::month, a) == paris.component(foundation::CalendarComponent::month, b);
}

}  // namespace kestrova::criteria_detail
