#pragma once
// How a web authentication session ends without a callback URL.
#include <string>

#include "platform/foundation/NSError.h"

namespace authservices {

inline constexpr const char* ASWebAuthenticationSessionErrorDomain = "ASWebAuthenticationSessionErrorDomain";

class ASWebAuthenticationSessionError : public foundation::NSError {
public:
    // The platform's codes.
    enum class Code : int {
        canceledLogin = 1,                   // the person closed the page, or the session was cancelled
        presentationContextNotProvided = 2,  // no provider to ask for a window
        presentationContextInvalid = 3,      // the provider gave no window
    };

    explicit ASWebAuthenticationSessionError(Code code);

    // The code as the enumeration (NSError::code() gives it as a number).
    Code kind() const { return static_cast<Code>(NSError::code()); }
};

}  // namespace authservices
