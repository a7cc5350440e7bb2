#pragma once
// Remote-notification payloads as JSON text: parsed into property-list values with their types
// kept (integers, doubles, booleans, texts, lists, nested dictionaries), and read into a
// notification's content from its "aps" dictionary.
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/foundation/PropertyList.h"
#include "platform/notifications/UNNotification.h"

namespace notifications {

class PayloadError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The JSON object as a dictionary. JSON null has no property-list form: such entries are left
// out. Throws PayloadError for text that is not one JSON object.
foundation::PropertyListDictionary payloadFromJSON(std::string_view json);

// Title, subtitle and body from "aps"."alert" (a text is the body), the badge from "aps"."badge"
// and the sound from "aps"."sound"; the whole payload becomes the user information.
UNNotificationContent contentFromPayload(foundation::PropertyListDictionary payload);

}  // namespace notifications
