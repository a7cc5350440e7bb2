#pragma once
// The app's one dependency container. Everything reads the field it needs from
// `AppEnvironment::current()` at the moment of use; nothing creates clients of its own.
//
// The fields are held through shared pointers to their records so that this header stays a list
// of forward declarations: a screen includes the header of the client it calls, not every client.
// Copies of the value share the records; replacing a field (the debug menu's feature flags, a
// test's mock) replaces the pointer.
//
// Threads: the shared value is built on the first read, in practice on the main thread, and its
// fields are replaced on the main queue only (the debug menu, a test before its work starts). Work
// that runs on another queue (a service's answer on the network's queue) takes the clients it needs
// when it starts, instead of reading the shared value there, and moves to the main queue before it
// touches the session, the screens or the coordinators.
#include <functional>
#include <memory>

#include "app/core/EnvironmentField.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Locale.h"

namespace kestrova {

struct BundleClient;
class Localization;
struct UIApplicationClient;
struct KeyValueStorage;
class NotificationSystem;
class NavigationRouter;
struct Monitoring;
struct AttributionClient;
struct StoreReviewManager;
struct ReachabilityMonitor;
class SessionManager;
class AnalyticsType;
struct KeychainClient;
struct Services;
struct MessagingClient;
struct ABTesting;

struct AppEnvironment {
    // Every field starts empty: a test sets the ones its code reads (or uses the live builder).
    // Reading a field that was never set throws, naming it (EnvironmentField.h).
    EnvironmentValue<std::function<foundation::Date()>, "date"> date{};
    EnvironmentObject<BundleClient, "bundle"> bundle{};
    foundation::Locale locale{"en_US"};
    EnvironmentObject<Localization, "localization"> localization{};
    EnvironmentObject<UIApplicationClient, "application"> application{};
    EnvironmentObject<KeyValueStorage, "userDefaults"> userDefaults{};
    EnvironmentObject<NotificationSystem, "notification"> notification{};
    EnvironmentObject<NavigationRouter, "router"> router{};
    EnvironmentObject<Monitoring, "monitoring"> monitoring{};
    EnvironmentObject<AttributionClient, "attributionClient"> attributionClient{};
    EnvironmentObject<StoreReviewManager, "storeReviewManager"> storeReviewManager{};
    EnvironmentObject<ReachabilityMonitor, "reachability"> reachability{};
    EnvironmentObject<SessionManager, "sessionManager"> sessionManager{};
    EnvironmentObject<AnalyticsType, "analytics"> analytics{};
    EnvironmentObject<KeychainClient, "tokenKeychainAccessor"> tokenKeychainAccessor{};
    EnvironmentValue<dispatch::AnyScheduler, "scheduler"> scheduler{};
    EnvironmentObject<Services, "services"> services{};
    EnvironmentObject<MessagingClient, "messagingClient"> messagingClient{};
    EnvironmentObject<ABTesting, "abTesting"> abTesting{};

    // The memberwise form, with one addition: the monitoring value it keeps gets the logger
    // metadata "app_version" (the bundle's short version), so records logged through
    // `monitoring` name the version; copies handed to other clients before do not.
    static AppEnvironment make(
        std::function<foundation::Date()> date, std::shared_ptr<BundleClient> bundle, foundation::Locale locale,
        std::shared_ptr<Localization> localization, std::shared_ptr<UIApplicationClient> application,
        std::shared_ptr<KeyValueStorage> userDefaults, std::shared_ptr<NotificationSystem> notification,
        std::shared_ptr<NavigationRouter> router, Monitoring monitoring,
        std::shared_ptr<AttributionClient> attributionClient, std::shared_ptr<StoreReviewManager> storeReviewManager,
        std::shared_ptr<ReachabilityMonitor> reachability, std::shared_ptr<SessionManager> sessionManager,
        std::shared_ptr<AnalyticsType> analytics, std::shared_ptr<KeychainClient> tokenKeychainAccessor,
        dispatch::AnyScheduler scheduler, std::shared_ptr<Services> services,
        std::shared_ptr<MessagingClient> messagingClient, std::shared_ptr<ABTesting> abTesting);

    // The shared value: built by the live builder on the first read, once, thread-safely; the same
    // value for every later read. Writable in place (the debug menu replaces `abTesting`). While a
    // `TestOverride` is in scope it is that override's value instead, and the builder never runs.
    static AppEnvironment& current();

    // The builder of the live value. The composition root (app/shell) installs it at start, before
    // the first read: the layers below it build no live client of their own. A read with neither a
    // builder nor an override throws `std::logic_error`.
    using LiveBuilder = AppEnvironment (*)();
    static void setLiveBuilder(LiveBuilder builder);

    // Installs `value` as the current environment for the life of the scope; nests.
    class TestOverride {
    public:
        explicit TestOverride(AppEnvironment value);
        ~TestOverride();
        TestOverride(const TestOverride&) = delete;
        TestOverride& operator=(const TestOverride&) = delete;
        AppEnvironment& value() { return *value_; }

    private:
        std::unique_ptr<AppEnvironment> value_;
        AppEnvironment* previous_;
    };

    // Forgets the built live value, so the next read without an override builds a new one. For
    // the process-wide test reset only: nothing may hold on to the old value's fields' owners.
    static void resetLive();
};

}  // namespace kestrova
