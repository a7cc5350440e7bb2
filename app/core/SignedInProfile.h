#pragma once
// The signed-in student's profile as the screens read and change it, through the environment's
// session manager:
//
//     if (const auto profile = signedInProfile()) ...              // none after a logout meanwhile
//     signedInProfiles().sink(...)                                  // the current one, then each change
//
// A profile the server answers with reaches the session only while the session still belongs to
// the student who sent the request: take the owner when the request leaves, hand it back with
// the answer.
//
//     keepUntilDone(request, [sender = sessionOwner()](const UserProfile& answered) {
//         publishProfile(answered, sender);                         // dropped, logged, after a logout
//     }, ...);                                                      // or another sign-in meanwhile
#include <cstdint>
#include <optional>

#include "UserProfileService/UserProfile.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"

namespace kestrova {

// The profile of the current session; none while nobody is signed in.
std::optional<UserProfile> signedInProfile();
// The profiles of the sessions, each differing from the one before: the current one at once,
// synchronously, then every change.
reactive::AnyPublisher<UserProfile, reactive::Never> signedInProfiles();

// Who the session belongs to at one moment: the student, and which of the session's hands it is
// in (a logout and a new sign-in of the same student are another hand).
struct SessionOwner {
    std::optional<foundation::UUID> userId;  // none while nobody is signed in
    std::uint64_t hand = 0;
    bool operator==(const SessionOwner&) const = default;
};
// The owner now, on the main queue: taken when a request that changes the profile is sent.
SessionOwner sessionOwner();

// Sends a profile the server answered with into the session, as every profile change does
// (`updated` / `profileUpdated`), on the main queue like every session, when the session still
// belongs to `sender`, the owner taken when the request was sent. Otherwise (a logout, or another
// sign-in meanwhile) the profile is dropped and the drop logged with the student's id; the answer
// is false then.
bool publishProfile(const UserProfile& profile, const SessionOwner& sender);

}  // namespace kestrova
