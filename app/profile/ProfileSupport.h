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
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"

namespace kestrova::profile_detail {

// The profile of the current session; none while nobody is signed in (a logout meanwhile).
std::optional<UserProfile> signedInProfile();
// The profiles of `updated` sessions, each differing from the one before: the current one at
// once, synchronously, then every change. Nothing without a session manager.
reactive::AnyPublisher<UserProfile, reactive::Never> signedInProfiles();
// Sends a profile the server answered with into the session, as every profile change does.
void publishProfile(const UserProfile& profile);
// The banner of a failed request: "technical_error_message" in the error type.
lumaform::AlertBannerViewModel technicalErrorBanner();
// Requests that run to their end: `keepUntilDone` of app/core/KeptRequest.h.
using kestrova::keepUntilDone;
dispatch::AnyScheduler mainScheduler();

}  // namespace kestrova::profile_detail
