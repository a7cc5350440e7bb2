#pragma once
// The error of a keychain status that an operation does not handle: the status's text when
// there is one, unknown otherwise.
#include "clients/KeychainClient/KeychainAccessorError.h"
#include "platform/security/KeychainStatus.h"

namespace kestrova {

KeychainAccessorError keychainAccessorError(security::KeychainStatus status);

}  // namespace kestrova
