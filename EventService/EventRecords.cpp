/*
 * Writes the bodies of the event calls and reads their answers, field by field under fixed keys.
 */
#include "EventService/EventRecords.h"

namespace kestrova {

void GetEventForm::encode(coding::Encoder& encoder) const { encoder.container().encode("eventId", eventId); }

GetEventResponse GetEventResponse::decode(const coding::Decoder& decoder) {
    // Unlike the list's fields, the event is required: without it the decode throws.
    return {decoder.container().decode<Event>("event")};
}

void ListEventsForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("pageSize", pageSize);
    // With no token, as when asking for the first page, the key is left out.
    c.encodeIfPresent("pageToken", pageToken);
    c.encode("query", query);
}

ListEventsResponse ListEventsResponse::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    ListEventsResponse response;
    response.pinnedEvents_ = c.decodeIfPresent<std::vector<Event>>("pinnedEvents").value_or(std::vector<Event>{});
    response.events_ = c.decodeIfPresent<std::vector<Event>>("events").value_or(std::vector<Event>{});
    response.nextPageToken_ = c.decodeIfPresent<std::string>("nextPageToken");
    // Taken as sent, not computed from the lists read above.
    response.size_ = c.decodeIfPresent<std::int64_t>("size").value_or(0);
    return response;
}

}  // namespace kestrova
