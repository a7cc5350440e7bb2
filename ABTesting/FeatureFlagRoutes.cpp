/*
 * Describes the proxy's two requests as Route values and sends nothing itself. The client passes
 * its context to the first, the metrics reporter its report to the second, and both callers supply
 * a finished client key.
 */
#include "ABTesting/FeatureFlagRoutes.h"

#include "NetworkKit/JSONParameterEncoder.h"
#include "NetworkKit/URLEncodedFormParameterEncoder.h"

namespace kestrova::featureflags {

Route featureFlagsRoute(const std::map<std::string, std::string>& context, const std::string& clientKey) {
    return Route(Route::Base::unleash(), "/proxy", HTTPMethod::get,
                 http::HTTPHeaders{{"Authorization", clientKey}, {"Content-Type", "application/json"},
                                   {"If-None-Match", ""}},
                 HttpTask::requestEncodable(context, URLEncodedFormParameterEncoder::defaultEncoder()),
                 RedirectHandler::follow);
}

// The report is encoded as given, so the caller has to set the bucket's stop beforehand, as
// sendReport does; an unset stop is left out of the body.
Route featureFlagMetricsRoute(const Report& report, const std::string& clientKey) {
    return Route(Route::Base::unleash(), "proxy/client/metrics", HTTPMethod::post,
                 http::HTTPHeaders{{"Authorization", clientKey}, {"Content-Type", "application/json"}},
                 HttpTask::requestEncodable(report, JSONParameterEncoder::RFC3339DateTime()),
                 RedirectHandler::follow);
}

}  // namespace kestrova::featureflags
