#pragma once
// The signed-in student's profile as the screens read and change it, through the environment's
// session manager:
//
//     if (const auto profile = signedInProfile()) ...              // none after a logout meanwhile
//     signedInProfiles().sink(...)                                  // the current one, then each change
//     publishProfile(answered);                                     // a profile the server answered with
#include <optional>

#include "UserProfileService/UserProfile.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"

namespace kestrova {

// The profile of the current session; none while nobody is signed in.
std::optional<UserProfile> signedInProfile();
// The profiles of the sessions, each differing from the one before: the current one at once,
// synchronously, then every change.
reactive::AnyPublisher<UserProfile, reactive::Never> signedInProfiles();
// Sends a profile the server answered with into the session, as every profile change does
// (`updated` / `profileUpdated`), on the main queue like every session.
void publishProfile(const UserProfile& profile);

}  // namespace kestrova
