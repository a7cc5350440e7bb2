/*
 * Turns the text of a push payload into the content of a notification in two steps. The text is
 * parsed and converted value by value into property-list types; then the known entries under "aps"
 * are copied out and the whole dictionary travels along. Bad JSON stops the first step with a
 * PayloadError, while the second skips entries that are missing or of another type.
 */
#include "platform/notifications/NotificationPayload.h"

#include <nlohmann/json.hpp>

namespace notifications {

namespace {

using foundation::PropertyList;
using foundation::PropertyListArray;
using foundation::PropertyListDictionary;

// Calls itself for nested values. Null gives nothing and the caller drops it, so [1, null, 2]
// becomes [1, 2] and later items move up.
std::optional<PropertyList> fromJSON(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: return std::nullopt;
        case nlohmann::json::value_t::boolean: return PropertyList(value.get<bool>());
        case nlohmann::json::value_t::number_integer: return PropertyList(value.get<std::int64_t>());
        case nlohmann::json::value_t::number_unsigned: {
            auto u = value.get<std::uint64_t>();
            // The parser reports non-negative integers as unsigned, so an ordinary 5 comes through
            // here and becomes a signed 5. Only values above 9223372036854775807 do not fit and
            // fall back to a double, which can lose the last digits.
            if (u <= static_cast<std::uint64_t>(INT64_MAX)) return PropertyList(static_cast<std::int64_t>(u));
            return PropertyList(static_cast<double>(u));
        }
        case nlohmann::json::value_t::number_float: return PropertyList(value.get<double>());
        case nlohmann::json::value_t::string: return PropertyList(value.get<std::string>());
        case nlohmann::json::value_t::array: {
            PropertyListArray items;
            for (auto& item : value) {
                if (auto converted = fromJSON(item)) items.push_back(std::move(*converted));
            }
            return PropertyList(std::move(items));
        }
        case nlohmann::json::value_t::object: {
            PropertyListDictionary entries;
            for (auto& [key, item] : value.items()) {
                if (auto converted = fromJSON(item)) entries.emplace(key, std::move(*converted));
            }
            return PropertyList(std::move(entries));
        }
        default: throw PayloadError("The payload holds a value JSON text cannot carry");
    }
}

// Null both for a missing key and for a value that is not text. The pointer leads into the
// dictionary, so the text must be copied before the dictionary is changed or moved.
const std::string* text(const PropertyListDictionary& d, std::string_view key) {
    auto it = d.find(key);
    return it == d.end() ? nullptr : it->second.get<std::string>();
}

}  // namespace

PropertyListDictionary payloadFromJSON(std::string_view json) {
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(json);
    } catch (const nlohmann::json::parse_error& e) {
        throw PayloadError(std::string("The payload is not JSON: ") + e.what());
    }
    if (!parsed.is_object()) throw PayloadError("The payload must be a JSON object");
    // The check above guarantees a dictionary, so neither dereference meets null, and the result
    // is copied out before the temporary is destroyed.
    return *fromJSON(parsed)->get<PropertyListDictionary>();
}

UNNotificationContent contentFromPayload(PropertyListDictionary payload) {
    UNNotificationContent content;
    if (auto aps = payload.find("aps"); aps != payload.end()) {
        if (auto apsDictionary = aps->second.get<PropertyListDictionary>()) {
            if (auto alert = apsDictionary->find("alert"); alert != apsDictionary->end()) {
                if (auto body = alert->second.get<std::string>()) content.body = *body;
                if (auto parts = alert->second.get<PropertyListDictionary>()) {
                    if (auto t = text(*parts, "title")) content.title = *t;
                    if (auto t = text(*parts, "subtitle")) content.subtitle = *t;
                    if (auto t = text(*parts, "body")) content.body = *t;
                }
            }
            if (auto badge = apsDictionary->find("badge"); badge != apsDictionary->end()) {
                if (auto n = badge->second.get<std::int64_t>()) content.badge = *n;
            }
            if (auto sound = text(*apsDictionary, "sound")) content.sound = *sound;
        }
    }
    // Moved last, because the lookups above point into the payload.
    content.userInfo = std::move(payload);
    return content;
}

}  // namespace notifications
