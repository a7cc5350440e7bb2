/*
 * Turns failures into the NSError values a web view's delegate receives. The HTTP layer's error
 * kinds are mapped to URL loading codes by urlError, which then hands over to makeError, where the
 * user info of the error is put together.
 */
#include "platform/webkit/WKError.h"

namespace webkit {

foundation::NSError makeError(const char* domain, int code, const std::string& description,
                              const std::string& failingURL) {
    foundation::ErrorUserInfo info;
    info[foundation::NSError::localizedDescriptionKey] = description;
    // The key is left out for an empty URL, so finding it means there is a URL to show.
    if (!failingURL.empty()) info["NSErrorFailingURLStringKey"] = failingURL;
    return foundation::NSError(domain, code, std::move(info));
}

foundation::NSError urlError(const http::Error& error, const std::string& failingURL) {
    using K = http::Error::Kind;
    // Stays the answer for a kind the switch doesn't name.
    int code = URLErrorCode::unknown;
    switch (error.kind()) {
        case K::cancelled: code = URLErrorCode::cancelled; break;
        case K::timedOut: code = URLErrorCode::timedOut; break;
        case K::cannotConnect: code = URLErrorCode::cannotConnectToHost; break;
        case K::connectionLost: code = URLErrorCode::networkConnectionLost; break;
        case K::insecureTransport: code = URLErrorCode::appTransportSecurityRequiresSecureConnection; break;
        case K::secureConnectionFailed: code = URLErrorCode::secureConnectionFailed; break;
        case K::tooManyRedirects: code = URLErrorCode::httpTooManyRedirects; break;
        case K::invalidURL: code = URLErrorCode::badURL; break;
        default: break;
    }
    return makeError(NSURLErrorDomain, code, error.what(), failingURL);
}

}  // namespace webkit
