/*
 * Keeps the one environment value of the process and decides which value a read gets. A read takes
 * the installed override first, then the published live pointer, and only then the mutex, under
 * which the first reader builds the live value. The two pointers only let reads skip the lock:
 * liveValue owns the live object, and each TestOverride owns its own. The live builder has to be
 * installed before the first read that no override answers.
 */
#include "app/core/AppEnvironment.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>

#include "clients/BundleClient/BundleClient.h"
#include "monitoring/Monitoring.h"

namespace kestrova {

namespace {

std::mutex liveMutex;
std::unique_ptr<AppEnvironment> liveValue;  // guarded by liveMutex
std::atomic<AppEnvironment*> livePointer{nullptr};
std::atomic<AppEnvironment*> overridePointer{nullptr};
AppEnvironment::LiveBuilder liveBuilder = nullptr;  // guarded by liveMutex

}  // namespace

// The name is put straight into the message: "date" gives "AppEnvironment.date is not set: ...".
void environmentFieldMissing(const char* name) {
    throw std::logic_error(std::string("AppEnvironment.") + name +
                           " is not set: the test environment was made without it");
}

AppEnvironment AppEnvironment::make(
    std::function<foundation::Date()> date, std::shared_ptr<BundleClient> bundle, foundation::Locale locale,
    std::shared_ptr<Localization> localization, std::shared_ptr<UIApplicationClient> application,
    std::shared_ptr<KeyValueStorage> userDefaults, std::shared_ptr<NotificationSystem> notification,
    std::shared_ptr<NavigationRouter> router, Monitoring monitoring,
    std::shared_ptr<AttributionClient> attributionClient, std::shared_ptr<StoreReviewManager> storeReviewManager,
    std::shared_ptr<ReachabilityMonitor> reachability, std::shared_ptr<SessionManager> sessionManager,
    std::shared_ptr<AnalyticsType> analytics, std::shared_ptr<KeychainClient> tokenKeychainAccessor,
    dispatch::AnyScheduler scheduler, std::shared_ptr<Services> services,
    std::shared_ptr<MessagingClient> messagingClient, std::shared_ptr<ABTesting> abTesting) {
    // Has to come before the return, whose initialisers move bundle and monitoring away. With a
    // null bundle the metadata stays unset.
    if (bundle) monitoring.logger.setMetadataValue("app_version", logging::MetadataValue(bundle->shortVersionString()));
    // Aggregate initialisation goes by position, so these values must keep the order in which the
    // header declares the fields.
    return AppEnvironment{std::move(date),
                          std::move(bundle),
                          std::move(locale),
                          std::move(localization),
                          std::move(application),
                          std::move(userDefaults),
                          std::move(notification),
                          std::move(router),
                          std::make_shared<Monitoring>(std::move(monitoring)),
                          std::move(attributionClient),
                          std::move(storeReviewManager),
                          std::move(reachability),
                          std::move(sessionManager),
                          std::move(analytics),
                          std::move(tokenKeychainAccessor),
                          std::move(scheduler),
                          std::move(services),
                          std::move(messagingClient),
                          std::move(abTesting)};
}

AppEnvironment& AppEnvironment::current() {
    if (auto* value = overridePointer.load(std::memory_order_acquire)) return *value;
    if (auto* value = livePointer.load(std::memory_order_acquire)) return *value;
    // Concurrent first readers wait here for the one builder. The builder must not read
    // `current()` itself: that would wait for itself.
    std::lock_guard lock(liveMutex);
    // Checked again under the lock: if two threads both load a null pointer, one builds while the
    // other waits, and the second then finds the value here.
    if (!liveValue) {
        if (!liveBuilder) {
            throw std::logic_error(
                "AppEnvironment::current() read outside a TestOverride before the app installed its live builder");
        }
        // When the builder throws, neither liveValue nor livePointer has changed, so the next read
        // tries again.
        liveValue = std::make_unique<AppEnvironment>(liveBuilder());
        livePointer.store(liveValue.get(), std::memory_order_release);
    }
    return *liveValue;
}

// Affects the next build only; a live value already built stays until resetLive().
void AppEnvironment::setLiveBuilder(LiveBuilder builder) {
    std::lock_guard lock(liveMutex);
    liveBuilder = builder;
}

// value_ must be declared before previous_, since its address is published while previous_ is
// initialised. The exchange returns the pointer it replaces, null for the outermost override.
AppEnvironment::TestOverride::TestOverride(AppEnvironment value)
    : value_(std::make_unique<AppEnvironment>(std::move(value))),
      previous_(overridePointer.exchange(value_.get(), std::memory_order_acq_rel)) {}

// Overrides must end in reverse order: with A then B, the end of B puts A back and the end of A
// puts null back. The store runs before value_ is destroyed.
AppEnvironment::TestOverride::~TestOverride() { overridePointer.store(previous_, std::memory_order_release); }

void AppEnvironment::resetLive() {
    std::lock_guard lock(liveMutex);
    // Unpublished before the object is destroyed, so later reads go to the mutex. The builder and
    // the overrides stay as they are.
    livePointer.store(nullptr, std::memory_order_release);
    liveValue.reset();
}

}  // namespace kestrova

// The process-wide test reset (tests/support) calls this when the test program links the shell.
extern "C" void kestrova_reset_app_environment() { kestrova::AppEnvironment::resetLive(); }
