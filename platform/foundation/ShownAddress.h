#pragma once
// An address as the program prints or logs it (an address line, an "open" line, a warning): the
// address with what would let a reader act as the student masked. The values of its query and
// fragment items named for a token, a code, a session, a secret or a password, and the password
// of its user information, read "•••"; everything else stays as written, so a person still sees
// which page it is. What is loaded or opened is the address itself, never this text.
#include <string>

#include "platform/foundation/URL.h"

namespace foundation {

std::string shownAddress(const URL& url);
// The same rule for an address held as text (a failing address an error carries).
std::string shownAddress(const std::string& address);

}  // namespace foundation
