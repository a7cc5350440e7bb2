/*
 * Builds the event client as two closures over one network and one reporter. Each call posts a
 * form, decodes the typed answer and, on failure, hands the error to the reporter before replacing
 * it with the single error callers see.
 */
#include "EventService/EventService.h"

#include "NetworkKit/JSONParameterEncoder.h"
#include "monitoring/ServiceReporter.h"

namespace kestrova {

namespace {

// Both calls share this shape: a POST to the API gateway with a snake-case JSON body, following
// redirects.
template <class Form>
Route rpc(const char* path, Form form) {
    return Route(Route::Base::apiGateway(), path, HTTPMethod::post, std::nullopt,
                 HttpTask::requestEncodable(std::move(form), JSONParameterEncoder::defaultSnakeCaseEncoder()),
                 RedirectHandler::follow);
}

}  // namespace

EventService EventService::live(Network network, Monitoring monitoring) {
    // Entries keep the monitoring logger's own label.
    const ServiceReporter reporter(std::move(monitoring));
    EventService service;
    // Captures by value, so the returned service does not depend on this function's locals.
    service.getEvent = [network, reporter](const foundation::UUID& eventId) {
        return network
            .apiRequest<GetEventResponse>(rpc("/kestrova.mobile.v2/MobileService/GetEvent", GetEventForm{eventId}))
            .map([](const GetEventResponse& answer) { return answer.event; })
            .mapError([reporter, eventId](const NetworkError& error) {
                // The last place where the original error is available; callers get only unknown.
                reporter.reportDecodingFailure(error, {"Decoding failed on event detail", {{"event_id", eventId.uuidString()}}});
                return EventServiceError::unknown();
            });
    };
    service.listEvents = [network, reporter](const std::string& query, const std::optional<std::string>& pageToken) {
        // The page size is fixed at 10; the token alone moves a caller through the list.
        const ListEventsForm form{10, pageToken, query};
        return network.apiRequest<ListEventsResponse>(rpc("/kestrova.mobile.v2/MobileService/ListEvents", form))
            .mapError([reporter, query](const NetworkError& error) {
                reporter.reportDecodingFailure(error, {"Decoding failed on list events", {{"query", query}}});
                return EventServiceError::unknown();
            });
    };
    return service;
}

}  // namespace kestrova
