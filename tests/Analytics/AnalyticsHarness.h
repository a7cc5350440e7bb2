/*
 * Runs the analytics client under test control: the work it posts goes through SignallingExecutor
 * to the same TestScheduler that serves its timers, and waits there for advance(). Batches collect
 * in ManualRequester until answer() hands back an outcome, while logs, breadcrumbs and error
 * reports are recorded for checks. The callbacks made by dependencies() and monitoring() capture
 * the harness itself, so it must not move and must outlive the client.
 */
#pragma once
// A client over a virtual-time scheduler, a temporary app-group folder, a settable clock and a
// requester the test answers by hand (or the real one against the local server).
#include <condition_variable>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "Analytics/Analytics.h"
#include "Analytics/AnalyticsStore.h"
#include "platform/dispatch/TestScheduler.h"
#include "platform/http/CookieStore.h"
#include "platform/logging/RecordingLogHandler.h"
#include "tests/support/TempHome.h"

namespace analyticstest {

using namespace kestrova;

// Posts to a test scheduler and wakes a waiter, so work arriving from other threads (upload
// results) can be awaited without sleeping.
class SignallingExecutor final : public Executor {
public:
    explicit SignallingExecutor(std::shared_ptr<dispatch::TestScheduler> scheduler) : scheduler_(std::move(scheduler)) {}
    // The work is scheduled before the count rises, so a waiter woken by the new count finds it in
    // the scheduler.
    void execute(std::function<void()> work) override {
        scheduler_->schedule(std::move(work));
        std::lock_guard lock(mutex_);
        ++posted_;
        condition_.notify_all();
    }
    // Runs due work until `done` holds; false when the deadline passes first.
    template <class Predicate>
    bool runUntil(Predicate done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        // Real time, not the scheduler's: the awaited results come from other threads.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            std::size_t seen;
            {
                // The count is read before the work runs. If a post arrives during advance(), say
                // posted_ goes from 3 to 4, the wait below returns at once instead of missing it.
                std::lock_guard lock(mutex_);
                seen = posted_;
            }
            // Runs without mutex_ held, since the work may call execute(), which locks it.
            scheduler_->advance(0);
            if (done()) return true;
            std::unique_lock lock(mutex_);
            // On timeout the condition gets one last check. That check runs with mutex_ held, so
            // `done` must not post to this executor.
            if (!condition_.wait_until(lock, deadline, [&] { return posted_ != seen; })) return done();
        }
    }

private:
    std::shared_ptr<dispatch::TestScheduler> scheduler_;
    std::mutex mutex_;
    std::condition_variable condition_;
    std::size_t posted_ = 0;
};

class FakeTask final : public URLSessionDataTaskType {
public:
    void resume() override { resumed = true; }
    // Only records the call; the batch's completion stays pending until the test answers it.
    void cancel() override { cancelled = true; }
    bool resumed = false;
    bool cancelled = false;
};

// Keeps every batch and its completion; the test decides the outcome.
class ManualRequester final : public TrackingRequesterType {
public:
    struct Call {
        std::vector<AnalyticsEventPayload> events;
        Completion completion;
        std::shared_ptr<FakeTask> task;
    };
    std::shared_ptr<URLSessionDataTaskType> send(const std::vector<AnalyticsEventPayload>& events,
                                                 Completion completion) override {
        auto task = std::make_shared<FakeTask>();
        calls.push_back({events, std::move(completion), task});
        return task;
    }
    // Answers the latest batch and needs at least one. The entry stays in `calls`, so a second
    // answer() runs the same completion again.
    void answer(TrackingSendResult result) { calls.back().completion(result); }
    std::vector<Call> calls;
};

inline foundation::Date wholeSecond(double since1970) { return foundation::Date::fromTimeIntervalSince1970(since1970); }

// Members initialise in declaration order: home comes before the paths built on it, scheduler
// before executor.
struct Harness {
    testsupport::TempHome home;
    std::filesystem::path group = home.path() / "group";
    std::shared_ptr<dispatch::TestScheduler> scheduler = std::make_shared<dispatch::TestScheduler>();
    std::shared_ptr<SignallingExecutor> executor = std::make_shared<SignallingExecutor>(scheduler);
    std::shared_ptr<ManualRequester> manual = std::make_shared<ManualRequester>();
    std::shared_ptr<logging::RecordingLogHandler> logs = std::make_shared<logging::RecordingLogHandler>();
    std::shared_ptr<http::CookieStore> cookies = std::make_shared<http::CookieStore>(home.path() / "cookies");
    // Read through a lambda at each call, so assigning it changes the client's time; advancing the
    // scheduler does not.
    foundation::Date clock = wholeSecond(1'765'000'000);
    foundation::UUID vendor = *foundation::UUID::fromString("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    struct Crumb {
        std::string message;
        std::optional<Monitoring::BreadcrumbMetadata> metadata;
        Monitoring::BreadcrumbType type;
    };
    std::vector<Crumb> crumbs;
    int errorsReported = 0;

    Monitoring monitoring() {
        Monitoring m = Monitoring::disabled();
        m.logger = logging::Logger("Analytics", logs);
        m.logger.setLogLevel(logging::Level::trace);
        m.breadcrumb = [this](const std::string& message, const std::optional<Monitoring::BreadcrumbMetadata>& metadata,
                              Monitoring::BreadcrumbType type) { crumbs.push_back({message, metadata, type}); };
        m.notifyError = [this](const foundation::AnyError&) { ++errorsReported; };
        return m;
    }

    // Without a requester, the manual one is used.
    Analytics::Dependencies dependencies(std::shared_ptr<TrackingRequesterType> requester = nullptr) {
        Analytics::Dependencies d;
        d.requester = requester ? requester : manual;
        d.executor = executor;
        d.contextBuilder.context = {{"context_locale", std::string("fr_FR")}, {"context_os_name", std::string("Linux")}};
        d.directory = group;
        d.bundle.bundleIdentifier = [] { return std::optional<std::string>("com.kestrova.app"); };
        d.bundle.infoDictionary = [] { return std::optional<foundation::PropertyListDictionary>(); };
        d.device.identifierForVendor = [this] { return vendor; };
        d.monitoring = monitoring();
        d.timerScheduler = dispatch::AnyScheduler(scheduler);
        d.cookieStore = cookies;
        d.cookieDomain = ".kestrova.test";
        d.now = [this] { return clock; };
        return d;
    }

    std::unique_ptr<Analytics> make(std::shared_ptr<TrackingRequesterType> requester = nullptr) {
        auto client = std::make_unique<Analytics>(dependencies(std::move(requester)));
        // Runs what the constructor posted, so tests start from a settled client.
        scheduler->advance(0);
        return client;
    }

    void drain() { scheduler->advance(0); }
    // Reads through a fresh store, so it shows what reached the folder, not what the client holds
    // in memory.
    AnalyticsStore::Loaded onDisk() const { return AnalyticsStore(group).load(); }
};

inline TrackingEvent sample(const std::string& name = "event_click") {
    return TrackingEvent{"v1", name, "mobile", {{"event_id", std::string("0C2E9C59-3E7B-4A8E-9B1B-2A4E7E6B1D11")}}, true, true};
}

}  // namespace analyticstest
