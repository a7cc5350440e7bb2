/*
 * Builds the error a session reports when it ends without a callback URL. The code's number, the
 * session's domain and an English description chosen by the code all go to the NSError base, so
 * nothing is stored here and kind() reads the number back.
 */
#include "platform/authservices/ASWebAuthenticationSessionError.h"

namespace authservices {

namespace {

foundation::ErrorUserInfo infoFor(ASWebAuthenticationSessionError::Code code) {
    // Kept for a value outside the three enumerators, which a cast from int can produce.
    const char* text = "The web authentication session failed.";
    switch (code) {
        case ASWebAuthenticationSessionError::Code::canceledLogin:
            text = "The user canceled the web authentication session.";
            break;
        case ASWebAuthenticationSessionError::Code::presentationContextNotProvided:
            text = "The web authentication session has no presentation context provider.";
            break;
        case ASWebAuthenticationSessionError::Code::presentationContextInvalid:
            text = "The presentation context provider gave no window to show the session on.";
            break;
    }
    return {{foundation::NSError::localizedDescriptionKey, std::string(text)}};
}

}  // namespace

ASWebAuthenticationSessionError::ASWebAuthenticationSessionError(Code code)
    : NSError(ASWebAuthenticationSessionErrorDomain, static_cast<int>(code), infoFor(code)) {}

}  // namespace authservices
