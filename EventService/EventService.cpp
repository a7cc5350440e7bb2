#include "EventService/EventService.h"

#include "NetworkKit/JSONParameterEncoder.h"

namespace kestrova {

namespace {

template <class Form>
Route rpc(const char* path, Form form) {
    return Route(Route::Base::apiGateway(), path, HTTPMethod::post, std::nullopt,
                 HttpTask::requestEncodable(std::move(form), JSONParameterEncoder::defaultSnakeCaseEncoder()),
                 RedirectHandler::follow);
}

}  // namespace

EventService EventService::live(Network network, Monitoring monitoring) {
    EventService service;
    service.getEvent = [network, monitoring](const foundation::UUID& eventId) {
        return network
            .apiRequest<GetEventResponse>(rpc("/kestrova.mobile.v2/MobileService/GetEvent", GetEventForm{eventId}))
            .map([](const GetEventResponse& answer) { return answer.event; })
            .mapError([monitoring, eventId](const NetworkError& error) {
                if (const DecodingFail* fail = error.decodingFail()) {
                    monitoring.logger.error("Decoding failed on event detail", {{"event_id", eventId.uuidString()}});
                    if (monitoring.notifyError) monitoring.notifyError(*fail);
                }
                return EventServiceError::unknown();
            });
    };
    service.listEvents = [network, monitoring](const std::string& query, const std::optional<std::string>& pageToken) {
        const ListEventsForm form{10, pageToken, query};
        return network.apiRequest<ListEventsResponse>(rpc("/kestrova.mobile.v2/MobileService/ListEvents", form))
            .mapError([monitoring, query](const NetworkError& error) {
                if (const DecodingFail* fail = error.decodingFail()) {
                    monitoring.logger.error("Decoding failed on list events", {{"query", query}});
                    if (monitoring.notifyError) monitoring.notifyError(*fail);
                }
                return EventServiceError::unknown();
            });
    };
    return service;
}

}  // namespace kestrova
