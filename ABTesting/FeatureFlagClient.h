#pragma once
// The state behind a live ABTesting record, shared by its five operations.
//
// Choices made here:
// - The toggle map is an immutable map behind a shared pointer, swapped under a mutex: the
//   response queue replaces it whole while the main thread reads, and a reader always sees one
//   whole answer.
// - A second startPooling without stopPooling restarts the metrics timer's phase: the next report
//   comes 60 seconds after the latest start.
// - The context map and the fetch slot are guarded by a mutex of their own: the launch decision
//   signs the student in (and so updates the context) on the network's queue while the scene
//   starts pooling on the main thread. The metrics timer's slot belongs to the main thread.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Analytics/AnalyticsType.h"
#include "NetworkKit/Network.h"
#include "ABTesting/ABTesting.h"
#include "ABTesting/FeatureResponse.h"
#include "ABTesting/MetricsReporter.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/reactive/AnyPublisher.h"

namespace kestrova::featureflags {

using ToggleMap = std::map<std::string, Toggle>;

class FeatureFlagClient final : public std::enable_shared_from_this<FeatureFlagClient> {
public:
    static constexpr double metricsInterval = 60;

    static std::shared_ptr<FeatureFlagClient> make(Network network, ABTestingConfiguration configuration,
                                                   std::shared_ptr<AnalyticsType> analytics,
                                                   dispatch::AnyScheduler scheduler, foundation::UUID visitorId);
    FeatureFlagClient(const FeatureFlagClient&) = delete;
    FeatureFlagClient& operator=(const FeatureFlagClient&) = delete;

    void startPooling();
    void stopPooling();
    bool isEnabled(ABTesting::Key key, bool defaultValue);
    Variant getVariant(ABTesting::Key key);
    void updateContext(const std::vector<ABTesting::Context>& contexts);

    // One toggle map at most, never a failure: a failed fetch yields nothing.
    reactive::AnyPublisher<ToggleMap, reactive::Never> fetchToggles(const std::map<std::string, std::string>& context) const;

private:
    FeatureFlagClient(Network network, ABTestingConfiguration configuration, std::shared_ptr<AnalyticsType> analytics,
                      dispatch::AnyScheduler scheduler, foundation::UUID visitorId);
    void startFetch();
    std::optional<Toggle> toggle(const std::string& name) const;

    Network network_;
    ABTestingConfiguration configuration_;
    std::shared_ptr<AnalyticsType> analytics_;
    std::mutex fetchMutex_;  // context_ and fetchSubscription_
    std::map<std::string, std::string> context_;
    mutable std::mutex togglesMutex_;
    std::shared_ptr<const ToggleMap> toggles_;
    std::optional<reactive::AnyCancellable> timerSubscription_;
    std::optional<reactive::AnyCancellable> fetchSubscription_;
    std::shared_ptr<MetricsReporter> metrics_;
    reactive::AnyPublisher<dispatch::TimeInterval, reactive::Never> metricsTimer_;
};

}  // namespace kestrova::featureflags
