#pragma once
// Whether a failed call got no answer from the service itself: the connection could not be made,
// was lost or timed out, or the server failed (a 5xx status). Such a failure says nothing about the
// request, its token or the account, so a caller may keep what it has and offer to try again.
#include "NetworkKit/NetworkError.h"

namespace kestrova {

bool isConnectionFailure(const NetworkError& error);

}  // namespace kestrova
