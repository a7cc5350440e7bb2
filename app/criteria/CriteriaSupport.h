#pragma once
// What every screen of the criteria and languages flows shares: the signed-in student's criteria,
// the saves of criteria and languages, and the texts of months.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "UserProfileService/UserProfile.h"
#include "UserProfileService/UserProfileServiceError.h"
#include "platform/foundation/Date.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"

namespace kestrova {

class SetSearchCriteriaForm;
struct SpeakLanguage;

namespace criteria_detail {

// The signed-in profile's criteria, empty criteria without one.
SearchCriteria signedInSearchCriteria();

// `setSearchCriteria` and `setLanguages` of the environment's profile service; an unset closure throws,
// naming itself.
reactive::AnyPublisher<UserProfile, UserProfileServiceError> setSearchCriteria(const SetSearchCriteriaForm& form);
reactive::AnyPublisher<UserProfile, UserProfileServiceError> setLanguages(const std::vector<SpeakLanguage>& languages);

}  // namespace criteria_detail
}  // namespace kestrova

namespace kestrova::criteria_detail {
// A month as "MMMMyyyy" in the user's locale, in the Paris calendar and time zone the start dates
// are made in (the first instant of a Paris month is still the month before further west).
std::string monthYearText(foundation::Date date);
// Whether two dates lie in the same month of the Paris calendar.
bool sameParisMonth(foundation::Date a, foundation::Date b);
}  // namespace kestrova::criteria_detail
