#pragma once
// The profile the share extension leaves for the app after an upload, under
// "com.kestrova.userProfile.key" of the app group's defaults: the profile's own JSON (snake_case
// keys, ISO-8601 dates) with one more member, "handed_over_at", the moment the extension received
// it, in seconds since 2001-01-01 (a number, so two records a fraction of a second apart still
// compare). Readers that do not know the member ignore it; a record written without it still
// reads, as a profile of unknown age.
#include <optional>

#include "UserProfileService/UserProfile.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"

namespace kestrova {

// What the share extension posts (SharedNotificationCenter) once it has written a record: an app
// in the foreground reads it then, rather than at its next return to the foreground.
inline constexpr const char* kProfileHandOverNotification = "com.kestrova.userProfile.handedOver";

struct ProfileHandOver {
    UserProfile profile;
    std::optional<foundation::Date> handedOverAt;

    // Throws when the profile cannot be encoded.
    static foundation::Data encode(const UserProfile& profile, foundation::Date handedOverAt);
    // None when the data is not a profile.
    static std::optional<ProfileHandOver> decode(const foundation::Data& data);
};

}  // namespace kestrova
