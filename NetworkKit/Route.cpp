/*
 * Turns a stored call description into a concrete request. The base picks a root URL, reading the
 * environment on each call rather than at construction, so one Route can yield different hosts
 * over time. The path, method, headers and redirect rule are then applied, and the parameter
 * encoder runs last.
 */
#include "NetworkKit/Route.h"

#include "NetworkKit/NetworkConfiguration.h"
#include "clients/Configuration/NetworkEnvironment.h"

namespace kestrova {

foundation::URL Route::Base::baseURL() const {
    namespace env = network_environment;
    switch (kind_) {
        case Kind::full:
        case Kind::thirdParty:
            return *url_;
        case Kind::connect:
            return env::connectBaseURL(NetworkKit::environment());
        case Kind::apiGateway:
            return env::apiGateway(NetworkKit::environment());
        case Kind::monolith:
            return env::kestrovaMobileBaseURL(NetworkKit::environment());
        case Kind::innoTools:
            return env::innovationToolsURL(NetworkKit::environment());
        case Kind::unleash:
            return env::unleashBaseURL(NetworkKit::environment());
    }
    return *url_;
}

Route Route::carryingIdempotencyKey(const foundation::UUID& key) const {
    Route route = *this;
    // The header set is created only when the route had none; otherwise its other headers are kept
    // in the copy.
    if (!route.headers_) route.headers_ = http::HTTPHeaders{};
    route.headers_->set(kIdempotencyKeyHeader, key.uuidString());
    return route;
}

http::Request Route::asURLRequest() const {
    const foundation::URL root = base_.baseURL();
    http::Request request(base_.kind() == Base::Kind::full ? root : root.appendingPathComponent(path_));
    request.timeoutInterval = http::kDefaultTimeoutInterval;
    request.method = method_;
    if (headers_) request.headers = *headers_;
    request.followRedirects = redirect_ == RedirectHandler::follow;
    // The encoder needs the method and headers already in place: it may choose query or body by
    // the method, and it keeps a Content-Type the route has set.
    if (task_.kind() == HttpTask::Kind::requestEncodable) {
        return task_.encoder()->encode(*task_.encodable(), std::move(request));
    }
    return request;
}

}  // namespace kestrova
