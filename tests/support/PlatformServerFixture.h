#pragma once
// The local platform server for one test: started in-process on an ephemeral loopback port,
// with a fresh KESTROVA_HOME, and KESTROVA_PLATFORM_URL pointing at it while the fixture lives.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/TempHome.h"
#include "tools/platform-server/PlatformServer.h"

namespace testsupport {

class LocalPlatform {
public:
    explicit LocalPlatform(platformserver::ServerOptions options = {});
    ~LocalPlatform();
    LocalPlatform(const LocalPlatform&) = delete;
    LocalPlatform& operator=(const LocalPlatform&) = delete;

    platformserver::PlatformServer& server() { return *server_; }
    // "http://127.0.0.1:PORT"
    const std::string& baseURL() const { return baseURL_; }
    // The base URL followed by the path ("/oauth2/v1/token").
    std::string url(std::string_view path) const { return baseURL_ + std::string(path); }
    const std::filesystem::path& home() const { return home_.path(); }

private:
    TempHome home_;
    std::unique_ptr<platformserver::PlatformServer> server_;
    std::string baseURL_;
    std::string previousURL_;
    bool hadPreviousURL_ = false;
};

// GoogleTest fixture owning a LocalPlatform named `platform`.
class PlatformServerTest : public ::testing::Test {
protected:
    LocalPlatform platform;
};

// The seeded demo account (see tools/platform-server/README.md).
inline constexpr const char* kDemoEmail = "demo@kestrova.test";
inline constexpr const char* kDemoPassword = "Demo-Student-2024";

}  // namespace testsupport
