#pragma once
// Which session something belongs to: a request, an action waiting to leave, a save of a list, a
// profile answer. Everything the student does is taken with the identity of the session she did it
// in, and acts on its answer only while the session still has that identity.
//
//     const auto session = currentSession();          // at the tap, or as the request leaves
//     ...
//     if (isCurrentSession(session)) ...              // on the answer: a logout or another
//                                                     // sign-in meanwhile says no
#include <cstdint>
#include <optional>

#include "platform/foundation/UUID.h"

namespace kestrova {

struct SessionIdentity {
    // The session's hand: a number this process never hands out twice, taken anew each time the
    // session changes hands (a sign-in, a logout, the launch's answer, another student); none where
    // the environment has no session manager (a module tested alone).
    std::optional<std::uint64_t> hand;
    // The student signed in then; none while nobody is. One hand never holds two students.
    std::optional<foundation::UUID> userId;

    bool operator==(const SessionIdentity&) const = default;

    // A hand never handed out before in this process.
    static std::uint64_t freshHand();
};

// The identity of the current session. Reading it changes nothing; safe on any thread.
SessionIdentity currentSession();
// Whether the session still has `identity`.
bool isCurrentSession(const SessionIdentity& identity);

}  // namespace kestrova
