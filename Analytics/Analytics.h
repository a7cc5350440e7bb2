#pragma once
// The app's analytics client: turns events into payloads, keeps them in a bounded queue that
// survives restarts in the app group's folder, uploads them in batches, keeps the traits
// (user, school, session, visitor) and follows the scene life cycle.
//
// All state lives on one serial executor; operations submit work and return. The flush timer
// and the background-task start act on the caller's thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Analytics/AnalyticsType.h"
#include "Analytics/ContextBuilder.h"
#include "Analytics/TrackingRequester.h"
#include "clients/BundleClient/BundleClient.h"
#include "clients/Configuration/NetworkEnvironment.h"
#include "clients/DeviceClient/DeviceClient.h"
#include "monitoring/Executor.h"
#include "monitoring/Monitoring.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/foundation/Date.h"

namespace http {
class CookieStore;
}

namespace kestrova {

class Analytics final : public AnalyticsType {
public:
    struct Configuration {
        std::int64_t maximumBatchSize = 100;
        double flushTimeInterval = 30;
        std::int64_t flushThreshold = 20;
        std::int64_t maximumEvents = 300;
    };

    struct Dependencies {
        Configuration configuration;
        std::shared_ptr<TrackingRequesterType> requester;
        std::shared_ptr<Executor> executor;
        ContextBuilder contextBuilder;
        std::filesystem::path directory;  // the app group's folder holding the two files
        BundleClient bundle;
        DeviceClient device;
        Monitoring monitoring = Monitoring::disabled();
        dispatch::AnyScheduler timerScheduler;  // the main run loop's scheduler
        std::shared_ptr<http::CookieStore> cookieStore;
        std::string cookieDomain;  // the environment's domain
        std::function<foundation::Date()> now = [] { return foundation::Date::now(); };
    };

    // The live client: queue "com.kestrova.analytics", the app group's folder and cookie store,
    // the environment's gateway, the main queue for the timer.
    static std::shared_ptr<AnalyticsType> create(NetworkEnvironment environment, Monitoring monitoring,
                                                 BundleClient bundle);

    // Submits the start-up job.
    explicit Analytics(Dependencies dependencies);
    ~Analytics() override;
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    void track(const TrackingEvent& event) override;
    void update(AnalyticsTraits trait, const std::string& value) override;
    void resetTraits() override;
    void sceneWillConnect(const std::optional<ConnectionOptionsType>& options) override;
    void sceneWillEnterForeground() override;
    void sceneDidEnterBackground(const BackgroundTaskHost& application) override;
    void sceneWillResignActive() override;
    void sceneDidBecomeActive() override;
    void trackInstallation() override;

    // The timer's entry point: submits a flush.
    void flush();

    static constexpr const char* kBackgroundTaskName = "com.kestrova.analytics.background.upload";

    class Core;

private:
    std::shared_ptr<Core> core_;
    std::mutex timerMutex_;
    std::shared_ptr<dispatch::ScheduledCancellable> flushTimer_;
};

}  // namespace kestrova
