#pragma once
// Whether a failed call got no answer from the service itself: the connection could not be made,
// was lost or timed out, or the server failed (a 5xx status). Such a failure says nothing about the
// request, its token or the account, so a caller may keep what it has and offer to try again.
#include "NetworkKit/NetworkError.h"

namespace kestrova {

bool isConnectionFailure(const NetworkError& error);

// Whether a failed call may still have been carried out: it was sent, and it timed out or its
// connection was lost before the answer. A change that failed so is read back, never taken for
// refused. A status, even 5xx, is the server's own answer; a connection never made sent nothing.
bool isUnknownOutcome(const NetworkError& error);

// Whether a failed call got no answer about what it asked: a connection failure, a 429 (the
// server would not handle it now), or a 401 whose token refresh found no answer. After a send whose
// outcome is unknown, such a failure of a later send leaves that outcome unknown: only the server's
// answer about the call settles it.
bool isUnanswered(const NetworkError& error);

// Whether the platform refused a call because its Idempotency-Key was first sent with another body
// (422, its rich error's detail coded "idempotency_key"): nothing was done, and the key's first
// send is still what the platform knows it by. Never a success, never a refusal of the body itself.
bool isIdempotencyKeyReused(const NetworkError& error);

}  // namespace kestrova
