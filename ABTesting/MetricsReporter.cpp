/*
 * Gathers evaluation counts in one bucket, posts a copy of it on sendReport and starts a new
 * bucket when the request ends. The bucket and the request handle have separate mutexes, and the
 * two are never held together.
 */
#include "ABTesting/MetricsReporter.h"

#include "ABTesting/FeatureFlagRoutes.h"

namespace kestrova::featureflags {

std::shared_ptr<MetricsReporter> MetricsReporter::make(Network network, ABTestingConfiguration configuration,
                                                       std::function<foundation::Date()> date) {
    return std::shared_ptr<MetricsReporter>(new MetricsReporter(std::move(network), configuration, std::move(date)));
}

MetricsReporter::MetricsReporter(Network network, ABTestingConfiguration configuration,
                                 std::function<foundation::Date()> date)
    : network_(std::move(network)), configuration_(configuration), date_(std::move(date)) {
    // Set in the body because bucket_ is declared before date_, so date_ is not yet initialised
    // when bucket_ is.
    bucket_.start = date_();
}

void MetricsReporter::countEvaluation(const std::string& featureName, bool isEnabled) {
    std::lock_guard lock(mutex_);
    // operator[] creates a zeroed count on first use, so a flag nobody evaluated is absent from
    // the report. Results true, true, false give yes 2 and no 1.
    auto& count = bucket_.toggles[featureName];
    ++(isEnabled ? count.yes : count.no);
}

void MetricsReporter::countVariant(const std::string& featureName, const Variant& variant) {
    std::lock_guard lock(mutex_);
    // Leaves yes and no untouched: a flag asked only for its variant reports both as 0.
    ++bucket_.toggles[featureName].variants[variant.name];
}

void MetricsReporter::sendReport() {
    Report report;
    {
        std::lock_guard lock(mutex_);
        // If this report is cancelled, the stop stays in the bucket until the next report
        // overwrites it with a later time.
        bucket_.stop = date_();
        report.bucket = bucket_;
    }
    const auto route = featureFlagMetricsRoute(report, ab_testing_configuration::clientKey(configuration_));
    std::weak_ptr<MetricsReporter> weak = weak_from_this();
    // Success and failure both end in one value, so the window is reset either way.
    auto cancellable = network_.apiRequest(route)
                           .map([](reactive::Unit) { return true; })
                           .replaceError(false)
                           .sink([weak](bool) {
                               if (auto self = weak.lock()) self->resetBucket();
                           });
    std::optional<reactive::AnyCancellable> previous;
    {
        std::lock_guard lock(cancellableMutex_);
        // previous is declared outside this block, so the old handle is destroyed, and its request
        // cancelled, after the mutex is released.
        previous = std::exchange(cancellable_, std::move(cancellable));
    }
    // Dropping the previous handle cancels its request if it is still running.
}

void MetricsReporter::resetBucket() {
    std::lock_guard lock(mutex_);
    // The new window starts when the request ends, not at the tick that sent it.
    bucket_ = Bucket{.start = date_(), .stop = std::nullopt, .toggles = {}};
}

Bucket MetricsReporter::bucket() const {
    std::lock_guard lock(mutex_);
    return bucket_;
}

}  // namespace kestrova::featureflags
