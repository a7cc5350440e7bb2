#pragma once
// Errors a web view reports: loads that fail carry the URL loading domain and its codes, as the
// platform's web views do; script evaluation carries the web view's own domain.
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/http/Error.h"

namespace webkit {

inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* WKErrorDomain = "WKErrorDomain";

// Codes of NSURLErrorDomain used here.
namespace URLErrorCode {
inline constexpr int cancelled = -999;
inline constexpr int badURL = -1000;
inline constexpr int timedOut = -1001;
inline constexpr int unsupportedURL = -1002;
inline constexpr int cannotConnectToHost = -1004;
inline constexpr int networkConnectionLost = -1005;
inline constexpr int httpTooManyRedirects = -1007;
inline constexpr int resourceUnavailable = -1008;
inline constexpr int noPermissionsToReadFile = -1102;
inline constexpr int fileDoesNotExist = -1100;
inline constexpr int appTransportSecurityRequiresSecureConnection = -1022;
inline constexpr int secureConnectionFailed = -1200;
inline constexpr int unknown = -1;
}  // namespace URLErrorCode

// Codes of WKErrorDomain used here.
namespace WKErrorCode {
inline constexpr int unknown = 1;
inline constexpr int javaScriptExceptionOccurred = 4;
}  // namespace WKErrorCode

// The error with its localized description set, and the failing URL's text when there is one.
foundation::NSError makeError(const char* domain, int code, const std::string& description,
                              const std::string& failingURL = {});
// A transport failure of the HTTP layer in the URL loading domain.
foundation::NSError urlError(const http::Error& error, const std::string& failingURL);

}  // namespace webkit
