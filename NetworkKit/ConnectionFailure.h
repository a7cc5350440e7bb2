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

}  // namespace kestrova
