#pragma once
// What every screen of the criteria and languages flows shares: texts, the signed-in profile, the
// save that runs to its end, and the profile it hands back to the session.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "UserProfileService/UserProfile.h"
#include "UserProfileService/UserProfileServiceError.h"
#include "app/core/KeptRequest.h"
#include "app/core/SignedInProfile.h"
#include "models/SharedModels/GooglePlaceLocation.h"
#include "platform/foundation/Date.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"

namespace kestrova {

class SetSearchCriteriaForm;
struct SpeakLanguage;

namespace criteria_detail {

// The signed-in profile, its changes and its hand-back: app/core/SignedInProfile.h.
using kestrova::signedInProfile;
// The signed-in profile's criteria, empty criteria without one.
SearchCriteria signedInSearchCriteria();

using kestrova::publishProfile;

// The banner of a failed request: "technical_error_message" in the error type.
lumaform::AlertBannerViewModel technicalErrorBanner();

// The one-line text of a place: its city (else its state), then its country.
std::string placeText(const GooglePlaceLocation& location);
// Equal in all five fields, the identifier and letter case included.
bool samePlace(const GooglePlaceLocation& a, const GooglePlaceLocation& b);

// Sends a request that runs to its end whatever becomes of the screen that sent it: the
// subscription is kept here until the outcome, received on the environment's scheduler, has been
// handled. `onProfile` gets the answer (hand it to the session there, with the owner taken when
// the request was sent); `onEnd` is told whether it failed. Both run on the main queue.
inline void keepUntilDone(reactive::AnyPublisher<UserProfile, UserProfileServiceError> request,
                          std::function<void(const UserProfile&)> onProfile, std::function<void(bool failed)> onEnd) {
    kestrova::keepUntilDone(std::move(request), std::move(onProfile), std::move(onEnd));
}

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
