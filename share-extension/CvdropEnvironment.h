#pragma once
// The share extension's dependencies: the keychain client of the shared token item, analytics,
// the user profile service and the scheduler on which results reach the screen. The extension
// builds one for its whole life, on first use: `extensionEnvironment()`.
#include <memory>

#include "Analytics/AnalyticsType.h"
#include "UserProfileService/UserProfileService.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "platform/dispatch/Scheduler.h"

namespace kestrova::cvdrop {

struct CvdropEnvironment {
    KeychainClient tokenAccessor;
    std::shared_ptr<AnalyticsType> analytics;
    UserProfileService service;
    dispatch::AnyScheduler scheduleur;  // the main queue's

    // Each call builds a new environment from the live clients of that server environment.
    static CvdropEnvironment staging();
    static CvdropEnvironment production();

    // Installs `value` as the extension's environment for the life of the scope, in place of the
    // live one (tests); nests.
    class TestOverride {
    public:
        explicit TestOverride(CvdropEnvironment value);
        ~TestOverride();
        TestOverride(const TestOverride&) = delete;
        TestOverride& operator=(const TestOverride&) = delete;
        CvdropEnvironment& value() { return *value_; }

    private:
        std::unique_ptr<CvdropEnvironment> value_;
        CvdropEnvironment* previous_;
    };
};

// The extension's one environment, created on first access and never replaced: the network
// module's configuration is set to staging first, then the staging environment is built. Safe
// under concurrent first access. Within a TestOverride it is the override's value.
CvdropEnvironment& extensionEnvironment();

}  // namespace kestrova::cvdrop
