/*
 * Keeps the latest toggle map in memory and answers flag questions from it while fetches replace
 * it in the background. Starting and every context update end in startFetch, which sends the whole
 * context and swaps in the answer. isEnabled and getVariant read the map, count the result in the
 * metrics reporter and, when analytics is present, track an impression. The live record's lambdas
 * share one client and keep it alive.
 */
#include "ABTesting/FeatureFlagClient.h"
#include "platform/foundation/TextCase.h"

#include <cctype>

#include "ABTesting/FeatureFlagImpression.h"
#include "ABTesting/FeatureFlagRoutes.h"
#include "platform/reactive/Empty.h"
#include "platform/reactive/Timer.h"

namespace kestrova {

namespace featureflags {

namespace {

// Each UUID placed in the context passes through here, so the proxy sees identifiers in one letter
// case.
std::string lowercased(const foundation::UUID& id) { return foundation::lowercased(id.uuidString()); }

}  // namespace

std::shared_ptr<FeatureFlagClient> FeatureFlagClient::make(Network network, ABTestingConfiguration configuration,
                                                           std::shared_ptr<AnalyticsType> analytics,
                                                           dispatch::AnyScheduler scheduler,
                                                           foundation::UUID visitorId) {
    // The constructor is private, which rules out std::make_shared. The object has to belong to a
    // shared_ptr before startFetch runs, because weak_from_this gives an empty pointer otherwise
    // and the fetched toggles would be dropped.
    return std::shared_ptr<FeatureFlagClient>(
        new FeatureFlagClient(std::move(network), configuration, std::move(analytics), std::move(scheduler), visitorId));
}

// The session identifier is random, so it is new for each client and stays the same for that
// client's life. toggles_ starts as an empty map, not null, which lets toggle() dereference it
// before the first answer. metrics_ is built from network_, since the parameter has been moved
// from by then; this relies on network_ being declared before metrics_.
FeatureFlagClient::FeatureFlagClient(Network network, ABTestingConfiguration configuration,
                                     std::shared_ptr<AnalyticsType> analytics, dispatch::AnyScheduler scheduler,
                                     foundation::UUID visitorId)
    : network_(std::move(network)),
      configuration_(configuration),
      analytics_(std::move(analytics)),
      context_{{"session", lowercased(foundation::UUID::random())},
               {"appName", "kestrova-iOS"},
               {"environment", ab_testing_configuration::environment(configuration)},
               {"visitor_id", lowercased(visitorId)}},
      toggles_(std::make_shared<const ToggleMap>()),
      metrics_(MetricsReporter::make(network_, configuration)),
      metricsTimer_(reactive::timerPublisher(metricsInterval, std::move(scheduler))) {}

reactive::AnyPublisher<ToggleMap, reactive::Never> FeatureFlagClient::fetchToggles(
    const std::map<std::string, std::string>& context) const {
    const auto route = featureFlagsRoute(context, ab_testing_configuration::clientKey(configuration_));
    return network_.apiRequest<FeatureResponse>(route)
        .map([](const FeatureResponse& response) {
            ToggleMap map;
            // If the answer lists a name twice, the later entry wins.
            for (const auto& toggle : response.toggles) map.insert_or_assign(toggle.name, toggle);
            return map;
        })
        // Failures are silent: the previous answer stays until a later fetch succeeds.
        .catchError([](const NetworkError&) {
            return reactive::AnyPublisher<ToggleMap, reactive::Never>(reactive::Empty<ToggleMap, reactive::Never>());
        });
}

void FeatureFlagClient::startFetch() {
    // The client owns the subscription and the subscription owns the closure, so a strong pointer
    // in the closure would form a cycle while the fetch is held. An answer that arrives after the
    // client has gone is ignored.
    std::weak_ptr<FeatureFlagClient> weak = weak_from_this();
    std::optional<reactive::AnyCancellable> previous;
    {
        // The context read and the slot written in one step: of two callers, the later one's
        // fetch (with the newer context) is the one kept. The request goes out asynchronously,
        // so nothing calls back into this object while the lock is held.
        std::lock_guard lock(fetchMutex_);
        previous = std::move(fetchSubscription_);
        fetchSubscription_ = fetchToggles(context_).sink([weak](ToggleMap map) {
            auto self = weak.lock();
            if (!self) return;
            auto replacement = std::make_shared<const ToggleMap>(std::move(map));
            std::lock_guard lock(self->togglesMutex_);
            // After the swap, replacement holds the old map. It was declared before the lock
            // guard, so it is released after the mutex is unlocked, and a reader still holding the
            // old map keeps it valid.
            self->toggles_.swap(replacement);
        });
    }
    // Replacing the handle cancels a fetch still in flight, outside the lock.
    if (previous) previous->cancel();
}

void FeatureFlagClient::startPooling() {
    // The tick needs only the reporter, so the timer's closure holds neither the client nor the
    // reporter alive.
    std::weak_ptr<MetricsReporter> metrics = metrics_;
    timerSubscription_ = metricsTimer_.sink([metrics](dispatch::TimeInterval) {
        if (auto reporter = metrics.lock()) reporter->sendReport();
    });
    // The timer sends metrics only. Toggles are fetched again by another start or a context
    // update, not by a tick.
    startFetch();
}

// Ends the timer and any fetch in flight. The last toggles stay readable, counts not yet sent stay
// in the reporter, and a later updateContext still fetches.
void FeatureFlagClient::stopPooling() {
    if (timerSubscription_) timerSubscription_->cancel();
    timerSubscription_.reset();
    std::optional<reactive::AnyCancellable> fetch;
    {
        std::lock_guard lock(fetchMutex_);
        fetch = std::move(fetchSubscription_);
        // Moving from an optional leaves it engaged with a moved-from handle, so the slot is
        // emptied explicitly.
        fetchSubscription_.reset();
    }
    if (fetch) fetch->cancel();
}

std::optional<Toggle> FeatureFlagClient::toggle(const std::string& name) const {
    std::shared_ptr<const ToggleMap> toggles;
    {
        // Only the pointer is copied under the lock. The lookup runs outside it, on a map that no
        // swap can change or free while this copy is held.
        std::lock_guard lock(togglesMutex_);
        toggles = toggles_;
    }
    auto found = toggles->find(name);
    if (found == toggles->end()) return std::nullopt;
    return found->second;
}

bool FeatureFlagClient::isEnabled(ABTesting::Key key, bool defaultValue) {
    const std::string name(ABTesting::rawValue(key));
    const auto found = toggle(name);
    const bool result = found ? found->enabled : defaultValue;
    // The value returned is the value counted: a missing toggle with a default of true adds one to
    // "yes".
    metrics_->countEvaluation(name, result);
    if (analytics_) analytics_->track(featureFlagImpression(ImpressionFlagType::enabled, name, result, std::nullopt));
    return result;
}

Variant FeatureFlagClient::getVariant(ABTesting::Key key) {
    const std::string name(ABTesting::rawValue(key));
    const auto found = toggle(name);
    Variant variant = found ? found->variant : Variant::disabled();
    // A missing toggle is counted as well, under the variant name "disabled".
    metrics_->countVariant(name, variant);
    if (analytics_)
        analytics_->track(featureFlagImpression(ImpressionFlagType::variant, name, variant.enabled, variant.name));
    return variant;
}

void FeatureFlagClient::updateContext(const std::vector<ABTesting::Context>& contexts) {
    {
        // This block must close before startFetch, which locks the same non-recursive mutex.
        // Entries not named in the call keep their values: passing only a school leaves an earlier
        // "userId" in place. Of two entries of one kind, the last wins.
        std::lock_guard lock(fetchMutex_);
        for (const auto& context : contexts) {
            const char* entry = context.kind == ABTesting::Context::Kind::userId ? "userId" : "school_id";
            context_.insert_or_assign(entry, lowercased(context.id));
        }
    }
    startFetch();
}

}  // namespace featureflags

ABTesting ABTesting::live(Network network, ABTestingConfiguration configuration,
                          std::shared_ptr<AnalyticsType> analytics, dispatch::AnyScheduler scheduler,
                          const DeviceClient& device) {
    auto client = featureflags::FeatureFlagClient::make(std::move(network), configuration, std::move(analytics),
                                                        std::move(scheduler), device.identifierForVendor());
    // Each lambda holds a shared pointer, so the client lives until the last copy of these
    // operations is gone.
    return ABTesting{
        .startPooling = [client] { client->startPooling(); },
        .stopPooling = [client] { client->stopPooling(); },
        .isEnabled = [client](Key key, bool defaultValue) { return client->isEnabled(key, defaultValue); },
        .getVariant = [client](Key key) { return client->getVariant(key); },
        .updateContext = [client](std::vector<Context> contexts) { client->updateContext(contexts); },
    };
}

}  // namespace kestrova
