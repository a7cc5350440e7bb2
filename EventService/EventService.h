#pragma once
// The event client: one event by its identifier, and the event list page by page. Paging state
// stays with the caller, which passes the next-page token back.
#include <functional>
#include <optional>
#include <string>

#include "EventService/EventRecords.h"
#include "NetworkKit/Network.h"
#include "models/SharedModels/Event.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"

namespace kestrova {

class EventServiceError : public std::exception {
public:
    enum class Kind { unknown };
    static EventServiceError unknown() { return EventServiceError(); }
    Kind kind() const { return Kind::unknown; }
    const char* what() const noexcept override { return "EventServiceError.unknown"; }
    bool operator==(const EventServiceError&) const { return true; }
};

struct EventService {
    std::function<reactive::AnyPublisher<Event, EventServiceError>(const foundation::UUID& eventId)> getEvent;
    std::function<reactive::AnyPublisher<ListEventsResponse, EventServiceError>(
        const std::string& query, const std::optional<std::string>& pageToken)>
        listEvents;

    static EventService live(Network network, Monitoring monitoring);
};

}  // namespace kestrova

template <>
struct std::hash<kestrova::EventServiceError> {
    std::size_t operator()(const kestrova::EventServiceError&) const noexcept { return 0; }
};
