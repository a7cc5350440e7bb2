#pragma once
// The "details" block of an event: the date and time, the place with its room, whether the event
// is full, and the student's registration status with an optional explanation. Every text is
// computed when the model is made.
#include <optional>
#include <string>

#include "app/events/EventState.h"
#include "platform/foundation/Date.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Node.h"

namespace kestrova {

class EventDetailInformationsViewModel {
public:
    struct Data {
        foundation::Date startDate;
        foundation::Date enDate;
        std::optional<std::string> location;
        std::optional<std::string> room;
        EventState eventStatus;
    };
    template <class Title>
    struct Row {
        lumaform::LumaformImage imageName;
        lumaform::LumaformColor color;
        Title title;
    };

    explicit EventDetailInformationsViewModel(const Data& data);

    std::string title;
    Row<lumaform::AttributedText> date;
    std::optional<Row<std::string>> location;
    std::optional<Row<std::string>> eventFull;
    std::optional<Row<std::string>> registrationStatus;
    std::optional<std::string> registrationStatusExplanation;
};

}  // namespace kestrova
