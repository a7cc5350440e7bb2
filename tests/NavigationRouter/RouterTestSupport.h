#pragma once
// A router over a network client of its own, a recording logger and a recording analytics
// client; what the router published, in order.
#include <memory>
#include <mutex>
#include <vector>

#include "Analytics/AnalyticsType.h"
#include "platform/dispatch/QueueScheduler.h"
#include "NavigationRouter/NavigationRouter.h"
#include "tests/support/NetworkServerFixture.h"

namespace kestrova {
inline void PrintTo(const NavigationAction& action, std::ostream* out) { *out << action.description(); }
}  // namespace kestrova

namespace routertest {

using kestrova::NavigationAction;

class RecordingAnalytics : public kestrova::NoAnalytics {
public:
    void track(const kestrova::TrackingEvent& event) override {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    std::vector<kestrova::TrackingEvent> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<kestrova::TrackingEvent> events_;
};

// Everything one subscription received, from any thread.
class ActionLog {
public:
    void subscribe(const reactive::AnyPublisher<NavigationAction, reactive::Never>& action) {
        cancellables_.push_back(action.sink([this](const NavigationAction& a) {
            std::lock_guard lock(mutex_);
            actions_.push_back(a);
        }));
    }
    // For links answered by the server: delivered on the main queue, where the tests wait (as the
    // coordinators receive them).
    void subscribeOnMain(const reactive::AnyPublisher<NavigationAction, reactive::Never>& action) {
        subscribe(action.receiveOn(dispatch::mainScheduler()));
    }
    std::vector<NavigationAction> actions() const {
        std::lock_guard lock(mutex_);
        return actions_;
    }
    std::size_t size() const { return actions().size(); }

private:
    mutable std::mutex mutex_;
    std::vector<NavigationAction> actions_;
    std::vector<reactive::AnyCancellable> cancellables_;
};

inline foundation::URL url(std::string_view text) {
    auto parsed = foundation::URL::fromString(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(*foundation::URL::fromString("about:blank"));
}

inline foundation::UUID uuid(std::string_view text) { return *foundation::UUID::fromString(text); }

class RouterTest : public testsupport::ServiceServerTest {
protected:
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    kestrova::NavigationRouter router{probe.monitoring(), analytics, makeNetwork()};

    std::vector<std::string> errorMessages() const {
        std::vector<std::string> out;
        for (const auto& entry : probe.logs->entries(logging::Level::error)) out.push_back(entry.message);
        return out;
    }
    // Waits until the log holds `count` actions (server-assisted links answer on another queue).
    bool waitFor(const ActionLog& log, std::size_t count) {
        return mainQueue.runUntil([&] { return log.size() >= count; }, 60);
    }
};

}  // namespace routertest
