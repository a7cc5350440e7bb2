#pragma once
// The two calls of the feature-flag proxy, on the proxy base of the current environment. The
// client key is the whole Authorization value, without a scheme word.
#include <map>
#include <string>

#include "NetworkKit/Route.h"
#include "ABTesting/MetricsReport.h"

namespace kestrova::featureflags {

// GET "/proxy" with every context entry in the URL query. "If-None-Match" goes out empty so the
// proxy never answers 304 to a client that keeps no cached copy.
Route featureFlagsRoute(const std::map<std::string, std::string>& context, const std::string& clientKey);
// POST "proxy/client/metrics" with the report as JSON (keys unchanged, internet date-time dates).
Route featureFlagMetricsRoute(const Report& report, const std::string& clientKey);

}  // namespace kestrova::featureflags
