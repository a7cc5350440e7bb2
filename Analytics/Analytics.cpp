/*
 * Runs event tracking as jobs on one serial executor. Public calls submit work to a shared core;
 * track stamps an event with the current traits, adds it to the in-memory queue and the journal,
 * then submits a length check that may start a flush. A flush merges the queue with the disk,
 * hands a batch to the requester and keeps those events queued until handle gets the result back
 * on the executor. The constructor submits the start-up job, so it goes ahead of later calls. The
 * uploading flag keeps uploads from overlapping.
 */
#include "Analytics/Analytics.h"
#include "platform/foundation/TextCase.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "Analytics/AnalyticsStore.h"
#include "clients/Configuration/Constant.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/foundation/ISO8601DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TimeZone.h"
#include "platform/http/CookieStore.h"
#include "platform/http/Session.h"

namespace kestrova {

// Everything the serial executor owns. Work items hold it by shared pointer, so work still
// queued when the client goes away runs against a live object.
class Analytics::Core : public std::enable_shared_from_this<Analytics::Core> {
public:
    explicit Core(Dependencies d) : deps(std::move(d)), store(deps.directory) {}

    // Read on the executor and, for the timer settings, on the caller's thread in
    // sceneDidBecomeActive, so these must not change after construction.
    Dependencies deps;
    AnalyticsStore store;
    foundation::ISO8601DateFormatter isoDateFormatter;
    std::shared_ptr<URLSessionDataTaskType> request;
    bool uploading = false;  // an upload in flight, also when the requester returned no task
    // Replaced by the store's merged result on a successful save, so entries from the other
    // program can appear and sent ones can vanish.
    AnalyticsEventQueue events;
    AnalyticsTraitMap traits;
    std::function<void()> endBackgroundTask;

    // Needs an owning shared pointer: shared_from_this would throw if Core's constructor called
    // this. Work submitted from inside a job takes its turn after that job.
    void submit(std::function<void(Core&)> work) {
        auto self = shared_from_this();
        deps.executor->execute([self, work = std::move(work)] { work(*self); });
    }

    logging::Logger& logger() { return deps.monitoring.logger; }

    // Takes back the merged map, so traits the other program changed on disk reach memory too.
    void writeTraits() { traits = store.saveTraits(traits); }

    // Merges with the disk and applies the cap. If the store throws, the assignment does not
    // happen and the in-memory queue is kept for the next save.
    void saveEventsQueue() {
        try {
            events = store.saveEvents(events, static_cast<std::size_t>(deps.configuration.maximumEvents));
        } catch (const std::exception& error) {
            logger().error("Cannot save event queue", {{"error", std::string(error.what())}});
        }
    }

    // One tracked payload costs a journal append, not a rewrite of the queue; should the
    // journal fail, the full write stands in for it.
    void appendToQueue(const AnalyticsEventPayload& payload, const std::vector<foundation::UUID>& dropped) {
        bool fold = false;
        try {
            fold = store.appendEvent(payload, dropped);
        } catch (const std::exception& error) {
            logger().error("Cannot append to event queue", {{"error", std::string(error.what())}});
            fold = true;
        }
        if (fold) saveEventsQueue();
    }

    void startUp() {
        auto loaded = store.load();
        events = std::move(loaded.events);
        traits = std::move(loaded.traits);
        // Both programs' journals together may pass the cap: the full write applies it.
        if (static_cast<std::int64_t>(events.size()) > deps.configuration.maximumEvents) saveEventsQueue();
        buildVisitorId();
        refreshSession();
    }

    // Reuses the stored visitor id, or takes the device's vendor identifier in lower case. The
    // cookie is set anew at each start, so its 2,592,000 seconds (30 days) count from the latest
    // one.
    void buildVisitorId() {
        if (!traits.count(AnalyticsTraits::visitorId)) {
            traits[AnalyticsTraits::visitorId] = foundation::lowercased(deps.device.identifierForVendor().uuidString());
            writeTraits();
        }
        std::string domain = deps.cookieDomain;
        // A leading dot means the cookie also covers subdomains: ".a.b" gives domain "a.b" with
        // hostOnly false, while "a.b" gives the same domain with hostOnly true.
        const bool subdomains = !domain.empty() && domain.front() == '.';
        if (subdomains) domain.erase(0, 1);
        if (!deps.cookieStore || domain.empty()) {
            logger().error("Unable to create cookie for visitor id");
            return;
        }
        http::Cookie cookie;
        cookie.name = "visitor_id";
        cookie.value = traits[AnalyticsTraits::visitorId];
        cookie.domain = domain;
        cookie.path = "/";
        cookie.secure = true;
        cookie.hostOnly = !subdomains;
        cookie.created = http::CookieClock::now();
        cookie.expires = cookie.created + std::chrono::seconds(2'592'000);
        deps.cookieStore->setCookie(cookie);
    }

    void generateNewSessionId() {
        logger().debug("Generating new session id");
        traits[AnalyticsTraits::sessionId] = foundation::UUID::random().uuidString();
        writeTraits();
    }

    // Runs before a payload is built, so that the payload carries a current session id. The
    // activity date is renewed on each call, so the 30 minutes count from the last activity, not
    // from the session's start.
    void refreshSession() {
        const foundation::Date now = deps.now();
        if (!traits.count(AnalyticsTraits::sessionId)) generateNewSessionId();
        if (auto last = traits.find(AnalyticsTraits::lastActivityDate); last != traits.end()) {
            if (auto date = isoDateFormatter.date(last->second)) {
                const double seconds = now.timeIntervalSince(*date);
                // Whole minutes decide: 1,799 seconds floor to 29 and keep the session, 1,800 give
                // 30 and start another. A negative gap, as after a clock set back, keeps it.
                if (seconds >= 0 && std::floor(seconds / 60) >= 30) generateNewSessionId();
            }
        }
        traits[AnalyticsTraits::lastActivityDate] = isoDateFormatter.string(now);
        writeTraits();
    }

    void track(const TrackingEvent& event) {
        refreshSession();
        std::optional<AnalyticsEventPayload> payload;
        // An event that cannot be encoded, such as one holding NaN, is logged, reported and
        // dropped; the queue stays untouched.
        try {
            payload = AnalyticsEventPayload::make(event, traits, deps.contextBuilder.context, deps.now());
        } catch (const std::exception&) {
            logger().error("cannot create payload for event named " + event.name);
            if (deps.monitoring.notifyError) deps.monitoring.notifyError(foundation::AnyError::current());
            return;
        }
        logger().debug("track event " + event.debugDescription());
        if (deps.monitoring.breadcrumb && event.name != "content_ad_display") {
            if (event.name == "screen_viewed") {
                Monitoring::BreadcrumbMetadata metadata;
                for (const auto& [key, value] : event.data) {
                    if (auto* text = std::get_if<std::string>(&value))
                        metadata[key] = *text;
                    else
                        metadata[key] = describe(value);
                }
                deps.monitoring.breadcrumb("screen", metadata, Monitoring::BreadcrumbType::navigation);
            } else {
                deps.monitoring.breadcrumb(event.name, Monitoring::BreadcrumbMetadata{},
                                           Monitoring::BreadcrumbType::event);
            }
        }
        events.emplace(payload->idempotencyKey, *payload);
        // With the default cap of 300, a 301st event pushes out the entry with the smallest key.
        // Keys are random, so that need not be the oldest entry and may be the new event itself;
        // the journal then records it as added and dropped, which cancels out.
        std::vector<foundation::UUID> dropped;
        if (static_cast<std::int64_t>(events.size()) > deps.configuration.maximumEvents) {
            dropped.push_back(events.begin()->first);
            events.erase(events.begin());
        }
        appendToQueue(*payload, dropped);
        submit([](Core& core) { core.flushQueueByLength(); });
    }

    // With the default threshold, 19 events wait and 20 start a flush. Events being uploaded still
    // count until their result arrives.
    void flushQueueByLength() {
        if (uploading) return;
        if (static_cast<std::int64_t>(events.size()) < deps.configuration.flushThreshold) return;
        logger().debug("Flush events queue by queue length");
        submit([](Core& core) { core.flush(); });
    }

    // Returns whether an upload is (still) under way.
    bool flush() {
        // Callers read true as a promise that a result will come and that handle will then end any
        // held background task.
        if (uploading) return true;
        // Folds the journals in: the batch takes in what the other program tracked and leaves
        // out what it has sent.
        saveEventsQueue();
        // Checked after the save, because the merge can empty the queue or fill it.
        if (events.empty()) return false;
        std::vector<AnalyticsEventPayload> batch;
        for (const auto& [key, payload] : events) {
            if (static_cast<std::int64_t>(batch.size()) >= deps.configuration.maximumBatchSize) break;
            batch.push_back(payload);
        }
        logger().debug("Send batch of " + std::to_string(batch.size()) + " events");
        send(std::move(batch));
        return true;
    }

    // The callback returns to the executor before it touches the core. It holds the core weakly,
    // so a result arriving after the core is gone is ignored; the events then remain in the stored
    // queue and go out again later under the same idempotency keys.
    void send(std::vector<AnalyticsEventPayload> batch) {
        logger().debug("Send Events queue");
        uploading = true;
        auto weak = weak_from_this();
        auto executor = deps.executor;
        // Names exactly the events in this batch: others may join the queue while the upload runs
        // and must not be removed with it.
        auto keys = std::make_shared<std::vector<foundation::UUID>>();
        for (const auto& payload : batch) keys->push_back(payload.idempotencyKey);
        auto task = deps.requester->send(batch, [weak, executor, keys](TrackingSendResult result) {
            executor->execute([weak, keys, result] {
                if (auto core = weak.lock()) core->handle(result, *keys);
            });
        });
        request = std::move(task);
    }

    void handle(TrackingSendResult result, const std::vector<foundation::UUID>& batch) {
        switch (result) {
            case TrackingSendResult::sent:
                logger().debug("events sent");
                for (const auto& key : batch) events.erase(key);
                saveEventsQueue();
                break;
            // Removed like sent events: left in place, they would be picked again by later
            // flushes.
            case TrackingSendResult::corrupted:
                logger().error("cannot send event data is corrupted");
                for (const auto& key : batch) events.erase(key);
                saveEventsQueue();
                break;
            // The batch stays queued. No retry starts here; a later flush picks it up.
            case TrackingSendResult::retry:
                logger().notice("events sending fail should retry");
                break;
        }
        // Ending the background task comes last: after that the platform may suspend the app, so
        // the queue must be saved by then.
        request.reset();
        uploading = false;
        runEndBackgroundTask();
    }

    void runEndBackgroundTask() {
        // Ending a task twice is an error on the platform: the action runs once.
        if (auto end = std::exchange(endBackgroundTask, nullptr)) end();
    }

    // The presence of the latestVersion trait marks the installation as reported. Its value is not
    // compared, so a later app version does not send the event again.
    void installation() {
        if (traits.count(AnalyticsTraits::latestVersion)) return;
        traits[AnalyticsTraits::latestVersion] = deps.bundle.shortVersionString();
        writeTraits();
        TrackingEvent installed{"v1", "app_installed", "mobile", {}, true, false};
        submit([installed](Core& core) { core.track(installed); });
    }
};

Analytics::Analytics(Dependencies dependencies) : core_(std::make_shared<Core>(std::move(dependencies))) {
    core_->submit([](Core& core) { core.startUp(); });
}

Analytics::~Analytics() {
    std::lock_guard lock(timerMutex_);
    if (flushTimer_) flushTimer_->cancel();
}

void Analytics::track(const TrackingEvent& event) {
    core_->submit([event](Core& core) { core.track(event); });
}

void Analytics::update(AnalyticsTraits trait, const std::string& value) {
    core_->submit([trait, value](Core& core) {
        core.traits[trait] = value;
        core.writeTraits();
    });
}

// The session and visitor ids survive. Events tracked afterwards carry the zero UUID text as user
// id and gain no school id.
void Analytics::resetTraits() {
    core_->submit([](Core& core) {
        core.traits.erase(AnalyticsTraits::userId);
        core.traits.erase(AnalyticsTraits::schoolId);
        core.writeTraits();
    });
}

void Analytics::sceneWillConnect(const std::optional<ConnectionOptionsType>& options) {
    track(TrackingEvent::applicationOpened(false, options));
}

void Analytics::sceneWillEnterForeground() { track(TrackingEvent::applicationOpened(true, std::nullopt)); }

// Begins the background task on the caller's thread, then submits three jobs in order: track the
// event, store the end action, flush. Tracking first lets the event join the batch, and the end
// action must be in place before the flush, whose result runs it.
void Analytics::sceneDidEnterBackground(const BackgroundTaskHost& application) {
    auto identifier = std::make_shared<BackgroundTaskHost::Identifier>(0);
    auto core = core_;
    const auto end = application.endBackgroundTask;
    if (application.beginBackgroundTask) *identifier = application.beginBackgroundTask(kBackgroundTaskName, [core, end, identifier] {
        core->submit([](Core& c) {
            if (c.request) c.request->cancel();
            c.request.reset();
            // The cancelled upload's result still arrives and is handled as a retry; until then
            // nothing else starts, and the task ends here since its time is up.
            c.runEndBackgroundTask();
        });
    });
    track(TrackingEvent::applicationBackgrounded());
    core_->submit([end, identifier](Core& c) {
        // A task begun at an earlier entry is ended now rather than left to run out.
        c.runEndBackgroundTask();
        c.endBackgroundTask = [end, identifier] {
            if (end) end(*identifier);
        };
    });
    core_->submit([](Core& c) {
        // With nothing to upload no result will come, so the task is ended here.
        if (!c.flush()) c.runEndBackgroundTask();
    });
}

void Analytics::sceneWillResignActive() {
    std::lock_guard lock(timerMutex_);
    if (flushTimer_) flushTimer_->cancel();
    flushTimer_.reset();
}

void Analytics::sceneDidBecomeActive() {
    std::lock_guard lock(timerMutex_);
    if (flushTimer_) flushTimer_->cancel();  // a replaced timer must not keep ticking
    flushTimer_.reset();
    // Without a scheduler there are no periodic flushes; the length check and the background entry
    // still start uploads.
    if (!core_->deps.timerScheduler) return;
    const double interval = core_->deps.configuration.flushTimeInterval;
    std::weak_ptr<Core> weak = core_;
    // The interval is also the first delay, so by default the first flush comes after 30 seconds,
    // not at once. The weak pointer keeps the timer from prolonging the core's life.
    flushTimer_ = core_->deps.timerScheduler.scheduleRepeating(interval, interval, [weak] {
        if (auto core = weak.lock()) core->submit([](Core& c) { c.flush(); });
    });
}

void Analytics::trackInstallation() {
    core_->submit([](Core& core) { core.installation(); });
}

void Analytics::flush() {
    core_->submit([](Core& core) { core.flush(); });
}

std::shared_ptr<AnalyticsType> Analytics::create(NetworkEnvironment environment, Monitoring monitoring,
                                                 BundleClient bundle) {
    dispatch::DispatchQueue queue("com.kestrova.analytics", dispatch::QoS::utility);
    auto executor = std::make_shared<SerialExecutor>(
        dispatch::AnyScheduler(std::make_shared<dispatch::QueueScheduler>(queue)));
    // One store serves both the session and the visitor cookie, so the cookie set at start-up
    // lands in the store that the upload session is given.
    auto cookies = http::CookieStore::sharedForGroup(Constant::appGroupIdentifier);
    http::SessionConfiguration configuration;
    configuration.cookieStore = cookies;
    configuration.queueLabel = "com.kestrova.analytics.session";
    auto session = std::make_shared<http::Session>(configuration);
    auto device = DeviceClient::live();
    Dependencies d;
    // The requester and the context builder still read monitoring and bundle, so these are moved
    // into d only further down.
    d.requester = TrackingRequester::make(session, network_environment::apiGateway(environment), monitoring);
    d.executor = executor;
    d.contextBuilder = ContextBuilder::make(bundle, device, foundation::Locale::autoupdatingCurrent().identifier(),
                                            foundation::TimeZone::current().identifier());
    d.directory = foundation::appGroupDirectory(Constant::appGroupIdentifier);
    d.bundle = std::move(bundle);
    d.device = device;
    d.monitoring = std::move(monitoring);
    d.timerScheduler = dispatch::AnyScheduler(std::make_shared<dispatch::QueueScheduler>(dispatch::DispatchQueue::main()));
    d.cookieStore = cookies;
    d.cookieDomain = network_environment::domain(environment);
    return std::make_shared<Analytics>(std::move(d));
}

}  // namespace kestrova
