/*
 * Turns the answer to a session check into a single outcome in two steps. The first wraps the
 * account data at once or loads the profile; the second folds value, failure and bare completion
 * into a stream that cannot fail.
 */
#include "app/auth/SessionOutcome.h"

#include <atomic>
#include <memory>

#include "UserProfileService/UserProfileService.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"

namespace kestrova {

reactive::AnyPublisher<SessionOutcome, RetrieveSessionError> loadSessionOutcome(const RetrieveSessionResponse& response,
                                                                                const Services& services) {
    if (response.kind() == RetrieveSessionResponse::Kind::accountNotCreated) {
        // Both optionals are dereferenced, so a response of this kind must carry the user info and
        // the school.
        return reactive::Just(SessionOutcome{SessionOutcome::ConnectInfo{*response.userInfo(), *response.school()}})
            .setFailureType<RetrieveSessionError>();
    }
    return services.userProfile.getProfile()
        .mapError([](const UserProfileServiceError& error) {
            // Only whether the connection failed survives from the service's error; the rest
            // becomes an unknown session error.
            return RetrieveSessionError::unknown().connectionFailure(error.isConnectionFailure());
        })
        .map([](const UserProfile& profile) {
            return SessionOutcome{SessionOutcome::Profile{profile}};
        });
}

reactive::AnyPublisher<SessionOutcome, reactive::Never> oneOutcome(
    const reactive::AnyPublisher<SessionOutcome, RetrieveSessionError>& check) {
    // Shared by all copies of the closure, and created per call rather than per subscription, so
    // each check needs its own call.
    auto seen = std::make_shared<std::atomic<bool>>(false);
    return check.materialize()
        .compactMap([seen](const reactive::Event<SessionOutcome, RetrieveSessionError>& event)
                        -> std::optional<SessionOutcome> {
            if (event.isValue()) {
                seen->store(true);
                return event.value();
            }
            if (event.isFailure()) {
                seen->store(true);
                return SessionOutcome{SessionOutcome::Failure{event.error()}};
            }
            // A completion after a value is dropped by compactMap; one with nothing before it
            // becomes NoValue.
            if (seen->load()) return std::nullopt;
            return SessionOutcome{SessionOutcome::NoValue{}};
        })
        .eraseToAnyPublisher();
}

}  // namespace kestrova
