/*
 * Runs a server for the object's lifetime and points the environment variable at it, then puts
 * back the earlier value, or unsets the variable if there was none.
 */
#include "tests/support/PlatformServerFixture.h"

#include <cstdlib>

namespace testsupport {

LocalPlatform::LocalPlatform(platformserver::ServerOptions options) {
    // Replaces any port the caller chose.
    options.port = 0;
    server_ = std::make_unique<platformserver::PlatformServer>(std::move(options));
    server_->start();
    baseURL_ = server_->baseURL();
    if (const char* old = std::getenv("KESTROVA_PLATFORM_URL")) {
        previousURL_ = old;
        hadPreviousURL_ = true;
    }
    ::setenv("KESTROVA_PLATFORM_URL", baseURL_.c_str(), 1);
}

LocalPlatform::~LocalPlatform() {
    server_->stop();
    if (hadPreviousURL_) ::setenv("KESTROVA_PLATFORM_URL", previousURL_.c_str(), 1);
    else ::unsetenv("KESTROVA_PLATFORM_URL");
}

}  // namespace testsupport
