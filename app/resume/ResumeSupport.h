#pragma once
// What the resume screens share: the signed-in profile, and the requests that run to their
// end whatever becomes of the screen that sent them.
#include <functional>
#include <optional>
#include <string>

#include "UserProfileService/UserProfile.h"
#include "UserProfileService/UserProfileServiceError.h"
#include "app/core/KeptRequest.h"
#include "app/core/SignedInProfile.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"

namespace kestrova::resume_detail {

// The error banner of these screens with the text of `key`.
lumaform::AlertBannerViewModel errorBanner(const char* key);
// The signed-in profile, its changes and its hand-back: app/core/SignedInProfile.h.
using kestrova::signedInProfile;
using kestrova::publishProfile;

// Keeps the subscription until the outcome, received on the environment's scheduler, has been
// handled: `onProfile` with the answer, then `onEnd` told whether it failed.
inline void keepUntilDone(reactive::AnyPublisher<UserProfile, UserProfileServiceError> request,
                          std::function<void(const UserProfile&)> onProfile, std::function<void(bool failed)> onEnd) {
    kestrova::keepUntilDone(std::move(request), std::move(onProfile), std::move(onEnd));
}

}  // namespace kestrova::resume_detail
