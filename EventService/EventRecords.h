#pragma once
// The bodies and answers of the event calls.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/SharedModels/Event.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct GetEventForm {
    foundation::UUID eventId;
    void encode(coding::Encoder& encoder) const;
};

struct GetEventResponse {
    Event event;
    static GetEventResponse decode(const coding::Decoder& decoder);
};

struct ListEventsForm {
    std::int64_t pageSize = 10;
    std::optional<std::string> pageToken;
    std::string query;
    void encode(coding::Encoder& encoder) const;
};

// One page of the event list. Each field reads leniently (absent or null gives the empty value),
// but one event that fails to decode fails the whole page.
class ListEventsResponse {
public:
    static ListEventsResponse decode(const coding::Decoder& decoder);

    const std::vector<Event>& pinnedEvents() const { return pinnedEvents_; }
    const std::vector<Event>& events() const { return events_; }
    const std::optional<std::string>& nextPageToken() const { return nextPageToken_; }
    std::int64_t size() const { return size_; }
    bool operator==(const ListEventsResponse&) const = default;

private:
    ListEventsResponse() = default;
    std::vector<Event> pinnedEvents_;
    std::vector<Event> events_;
    std::optional<std::string> nextPageToken_;
    std::int64_t size_ = 0;
};

}  // namespace kestrova
