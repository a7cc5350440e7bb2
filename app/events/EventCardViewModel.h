#pragma once
// Everything an event card of the events list shows, computed once from the record, the current
// date, the device's calendar and locale and the session's profile.
#include <optional>
#include <string>

#include "models/SharedModels/Event.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"
#include "platform/lumaform/Design.h"

namespace kestrova {

// One date block: the day number, the short month and, for a single-day event, the weekday.
struct EventCardDateViewModel {
    std::optional<std::string> localizedDay;
    std::string formattedDay;
    std::string formattedMonth;

    EventCardDateViewModel(foundation::Date date, bool showsWeekday);
    EventCardDateViewModel(std::optional<std::string> day, std::string number, std::string month)
        : localizedDay(std::move(day)), formattedDay(std::move(number)), formattedMonth(std::move(month)) {}
    bool operator==(const EventCardDateViewModel&) const = default;
};

// The status line under the card, decided by the first rule of the record that holds.
struct EventCardStatusViewModel {
    lumaform::LumaformImage icon{20};
    std::string title;

    explicit EventCardStatusViewModel(const Event& event);
    EventCardStatusViewModel(lumaform::LumaformImage image, std::string text) : icon(image), title(std::move(text)) {}
    bool operator==(const EventCardStatusViewModel&) const = default;
};

struct EventCardViewModel {
    // A school-only event carries the label and the student's school logo.
    struct EventVisibility {
        bool isPrivate = false;
        std::optional<foundation::URL> carrerCenterLogoURL;
        std::string title;
        static EventVisibility publicEvent() { return {}; }
        static EventVisibility privateEvent(std::optional<foundation::URL> logo, std::string title) {
            return {true, std::move(logo), std::move(title)};
        }
        bool operator==(const EventVisibility&) const = default;
    };

    Event event;
    foundation::UUID id;
    std::string title;
    std::string kind;
    std::optional<std::string> location;
    EventVisibility eventVisibility;
    Event::Organizer organizer;
    EventCardDateViewModel startdDate;
    std::optional<EventCardDateViewModel> endDate;
    EventCardStatusViewModel status;

    explicit EventCardViewModel(const Event& event);
    // A card of the sample event, with a fresh id, shown redacted while the list loads.
    static EventCardViewModel placeholder();

    bool operator==(const EventCardViewModel&) const = default;
};

}  // namespace kestrova
