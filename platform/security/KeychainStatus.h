#pragma once
// Result codes of keychain calls, with the platform's numeric values so that callers can
// show and compare them the way the platform does.
#include <optional>
#include <string>

namespace security {

enum class KeychainStatus : int {
    success = 0,
    unimplemented = -4,
    io = -36,
    param = -50,
    allocate = -108,
    authFailed = -25293,
    duplicateItem = -25299,
    itemNotFound = -25300,
    interactionNotAllowed = -25308,
    decode = -26275,
};

// A human-readable text for a status, or nothing for a code this layer has no text for.
std::optional<std::string> errorMessage(int status);
inline std::optional<std::string> errorMessage(KeychainStatus status) { return errorMessage(static_cast<int>(status)); }

}  // namespace security
