#pragma once
// Counts the live feature-flag client's evaluations in a window (the bucket) and, on each tick of
// the client's metrics timer, posts the window to the proxy; once that request has finished,
// successfully or not, a new empty window starts. A failed report is not retried: its counts go.
//
// Counting runs on the caller's thread, sendReport on the timer's scheduler and the reset where
// the network client delivers; one mutex serialises every read-modify-write of the bucket.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "NetworkKit/Network.h"
#include "ABTesting/ABTestingConfiguration.h"
#include "ABTesting/MetricsReport.h"
#include "ABTesting/Variant.h"
#include "platform/foundation/Date.h"
#include "platform/reactive/Cancellable.h"

namespace kestrova::featureflags {

class MetricsReporter final : public std::enable_shared_from_this<MetricsReporter> {
public:
    // The window starts now, by `date`.
    static std::shared_ptr<MetricsReporter> make(Network network, ABTestingConfiguration configuration,
                                                 std::function<foundation::Date()> date = foundation::Date::now);
    MetricsReporter(const MetricsReporter&) = delete;
    MetricsReporter& operator=(const MetricsReporter&) = delete;

    void countEvaluation(const std::string& featureName, bool isEnabled);
    void countVariant(const std::string& featureName, const Variant& variant);
    // Sets the window's stop and posts it. A report still running is cancelled (its window is
    // then never reset, so the next report covers both).
    void sendReport();
    void resetBucket();

    // A copy of the current window.
    Bucket bucket() const;

private:
    MetricsReporter(Network network, ABTestingConfiguration configuration, std::function<foundation::Date()> date);

    mutable std::mutex mutex_;
    Bucket bucket_;
    Network network_;
    std::mutex cancellableMutex_;
    std::optional<reactive::AnyCancellable> cancellable_;
    ABTestingConfiguration configuration_;
    std::function<foundation::Date()> date_;
};

}  // namespace kestrova::featureflags
