/*
 * Builds the two place calls as closures over a copied network client. Each call wraps its input
 * in a form, posts it to the gateway, unwraps the one field of the decoded answer, and turns a
 * network error into the service's single error after passing it to the reporter.
 */
#include "services/GooglePlaceService/GooglePlaceService.h"

#include "NetworkKit/JSONParameterEncoder.h"
#include "monitoring/ServiceReporter.h"

namespace kestrova {

namespace {

// The form is taken by value and moved into the task, so the route does not depend on the caller's
// string. Both calls share this method, encoder and redirect handling and differ only in path and
// form.
template <class Form>
Route rpc(const char* path, Form form) {
    return Route(Route::Base::apiGateway(), path, HTTPMethod::post, std::nullopt,
                 HttpTask::requestEncodable(std::move(form), JSONParameterEncoder::defaultSnakeCaseEncoder()),
                 RedirectHandler::follow);
}

}  // namespace

GooglePlaceService GooglePlaceService::live(Network network, foundation::Locale /*locale*/, Monitoring monitoring) {
    const ServiceReporter reporter(std::move(monitoring));
    // Holds its own copy of the reporter, because the closures run after live() has returned.
    auto reportError = [reporter](const NetworkError& error) { reporter.notifyDecodingFailure(error); };
    GooglePlaceService service;
    service.locationAutoComplete = [network, reportError](const std::string& input) {
        return network
            .apiRequest<LocationAutocompleteResponse>(
                rpc("/kestrova.mobile.v2/MobileService/LocationAutocomplete", LocationAutoCompleteForm{input}))
            .map([](const LocationAutocompleteResponse& answer) { return answer.places; })
            .mapError([reportError](const NetworkError& error) {
                // Reported before the mapping, since the unknown error that subscribers get
                // carries no detail of the cause.
                reportError(error);
                return NewGooglePlaceServiceError::unknown();
            });
    };
    service.locationDetail = [network, reportError](const std::string& placeId) {
        return network
            .apiRequest<LocationDetailResponse>(
                rpc("/kestrova.mobile.v2/MobileService/LocationDetail", LocationDetailForm{placeId, "en"}))
            .map([](const LocationDetailResponse& answer) { return answer.place; })
            .mapError([reportError](const NetworkError& error) {
                reportError(error);
                return NewGooglePlaceServiceError::unknown();
            });
    };
    return service;
}

}  // namespace kestrova
