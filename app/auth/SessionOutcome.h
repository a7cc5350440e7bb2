#pragma once
// What a session check (at launch or after the web sign-in) comes to: the student's profile, the
// organisation account still to be created, a failure, or nothing at all. A check that finishes
// without a value is an outcome too (`noValue`), so a screen never waits for an answer that cannot
// come.
#include <optional>
#include <variant>

#include "AccountService/AccountErrors.h"
#include "AccountService/SignInRecords.h"
#include "UserProfileService/UserProfile.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"

namespace kestrova {

struct Services;

struct SessionOutcome {
    struct Profile {
        UserProfile profile;
    };
    struct ConnectInfo {
        UserInfoConnect userInfo;
        SchoolAutoComplete school;
    };
    struct Failure {
        RetrieveSessionError error;
    };
    struct NoValue {};
    // The cases in the order of `Kind`.
    std::variant<Profile, ConnectInfo, Failure, NoValue> value;

    enum class Kind { profile, connectInfo, failure, noValue };
    Kind kind() const { return static_cast<Kind>(value.index()); }
};

// The step after a session check's answer: the organisation account still to create, or the
// student's profile loaded with `services`. It runs on the queue the services answer on, so the
// caller passes the services of its own call, never the shared value read there.
reactive::AnyPublisher<SessionOutcome, RetrieveSessionError> loadSessionOutcome(const RetrieveSessionResponse& response,
                                                                                const Services& services);

// Exactly one outcome per check: its value, its failure, or `noValue` when it finishes without either.
reactive::AnyPublisher<SessionOutcome, reactive::Never> oneOutcome(
    const reactive::AnyPublisher<SessionOutcome, RetrieveSessionError>& check);

}  // namespace kestrova
