#pragma once
// The platform's general error object: a domain, a code and user information. Errors of the system
// that are reported to monitoring are bridged to it.
#include <cstdint>
#include <exception>
#include <string>

#include "platform/foundation/AnyError.h"
#include "platform/foundation/Notification.h"

namespace foundation {

using ErrorUserInfo = NotificationUserInfo;

// An error type that says how it bridges (the platform's custom error protocol).
class CustomNSError {
public:
    virtual ~CustomNSError() = default;
    virtual std::string errorDomain() const = 0;
    virtual std::int64_t errorCode() const = 0;
    virtual ErrorUserInfo errorUserInfo() const { return {}; }
};

class NSError : public std::exception, public CustomNSError {
public:
    static constexpr const char* localizedDescriptionKey = "NSLocalizedDescription";
    static constexpr const char* debugDescriptionKey = "NSDebugDescription";

    NSError(std::string domain, std::int64_t code, ErrorUserInfo userInfo = {});

    const std::string& domain() const { return domain_; }
    std::int64_t code() const { return code_; }
    const ErrorUserInfo& userInfo() const { return userInfo_; }
    // The user-info text under localizedDescriptionKey, else the platform's generic sentence.
    std::string localizedDescription() const;
    const char* what() const noexcept override { return what_.c_str(); }

    std::string errorDomain() const override { return domain_; }
    std::int64_t errorCode() const override { return code_; }
    ErrorUserInfo errorUserInfo() const override { return userInfo_; }

    // Any error as an NSError: itself, its own bridging, or its type name as the domain with code 1
    // and its description as the localized description; a plain error gets domain "Error".
    static NSError bridge(const AnyError& error);

private:
    std::string domain_;
    std::int64_t code_;
    ErrorUserInfo userInfo_;
    std::string what_;
};

}  // namespace foundation
