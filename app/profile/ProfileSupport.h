#pragma once
// What the profile's screens share: texts, the signed-in profile, the stream of its changes, the
// profile handed back to the session, and the request that runs to its end.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "UserProfileService/UserProfile.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"

namespace kestrova::profile_detail {

// The text of a key through the environment's localization (the key itself without one).
std::string localize(const char* key, std::optional<std::int64_t> count = std::nullopt,
                     const std::map<std::string, std::string>& substitutions = {});
// The profile of the current session; none while nobody is signed in (a logout meanwhile).
std::optional<UserProfile> signedInProfile();
// The profiles of `updated` sessions, each differing from the one before: the current one at
// once, synchronously, then every change. Nothing without a session manager.
reactive::AnyPublisher<UserProfile, reactive::Never> signedInProfiles();
// Sends a profile the server answered with into the session, as every profile change does.
void publishProfile(const UserProfile& profile);
// The banner of a failed request: "technical_error_message" in the error type.
lumaform::AlertBannerViewModel technicalErrorBanner();
// Keeps the subscription of a request until it ends, whatever becomes of the screen that sent it;
// the outcome is received on the environment's scheduler. `onValue` runs for the answer,
// `onEnd` with whether it failed. Both on the main queue.
template <class Output, class Failure>
void keepUntilDone(reactive::AnyPublisher<Output, Failure> request, std::function<void(const Output&)> onValue,
                   std::function<void(bool failed)> onEnd);
// How the request helpers keep their subscriptions: by number, released after the outcome.
std::uint64_t keepRequest(reactive::AnyCancellable cancellable);
void releaseRequest(std::uint64_t id);
void releaseRequestLater(std::uint64_t id);
dispatch::AnyScheduler mainScheduler();

template <class Output, class Failure>
void keepUntilDone(reactive::AnyPublisher<Output, Failure> request, std::function<void(const Output&)> onValue,
                   std::function<void(bool failed)> onEnd) {
    auto ended = std::make_shared<bool>(false);
    auto id = std::make_shared<std::optional<std::uint64_t>>();
    auto cancellable = request.receiveOn(mainScheduler())
                           .sink(
                               [ended, id, onEnd = std::move(onEnd)](const reactive::Completion<Failure>& completion) {
                                   *ended = true;
                                   if (onEnd) onEnd(completion.isFailure());
                                   if (*id) releaseRequestLater(**id);
                               },
                               [onValue = std::move(onValue)](const Output& value) {
                                   if (onValue) onValue(value);
                               });
    if (!*ended) *id = keepRequest(std::move(cancellable));
}

}  // namespace kestrova::profile_detail
