/*
 * Maps the numeric code of a keychain status to a fixed English sentence.
 */
#include "platform/security/KeychainStatus.h"

namespace security {

std::optional<std::string> errorMessage(int status) {
    // Any int may be cast here, because KeychainStatus has int as its fixed underlying type. A
    // code without an enumerator, such as 1, matches no case and reaches the nullopt after the
    // switch.
    switch (static_cast<KeychainStatus>(status)) {
    case KeychainStatus::success: return "No error.";
    case KeychainStatus::unimplemented: return "Function or operation not implemented.";
    case KeychainStatus::io: return "I/O error.";
    case KeychainStatus::param: return "One or more parameters passed to a function were not valid.";
    case KeychainStatus::allocate: return "Failed to allocate memory.";
    case KeychainStatus::authFailed: return "The user name or passphrase you entered is not correct.";
    case KeychainStatus::duplicateItem: return "The specified item already exists in the keychain.";
    case KeychainStatus::itemNotFound: return "The specified item could not be found in the keychain.";
    case KeychainStatus::interactionNotAllowed: return "User interaction is not allowed.";
    case KeychainStatus::decode: return "Unable to decode the provided data.";
    }
    return std::nullopt;
}

}  // namespace security
