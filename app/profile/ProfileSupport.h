#pragma once
// What the profile's screens share: the signed-in profile, the stream of its changes, the
// profile handed back to the session, and the request that runs to its end.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "UserProfileService/UserProfile.h"
#include "app/core/KeptRequest.h"
#include "app/core/SignedInProfile.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"

namespace kestrova::profile_detail {

// The signed-in profile, its changes and its hand-back: app/core/SignedInProfile.h.
using kestrova::signedInProfile;
using kestrova::signedInProfiles;
using kestrova::publishProfile;
// The banner of a failed request: "technical_error_message" in the error type.
lumaform::AlertBannerViewModel technicalErrorBanner();
// Requests that run to their end: `keepUntilDone` of app/core/KeptRequest.h.
using kestrova::keepUntilDone;

}  // namespace kestrova::profile_detail
