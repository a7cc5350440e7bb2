/*
 * Builds one event's payload and converts payloads to and from JSON. make fixes the trait values,
 * the time and the merged data at tracking time; the data map becomes JSON text, so it appears as
 * a string inside the payload's own object. toObject and fromObject must agree on keys and types,
 * since the stored queue and its journal are read back through decodeList. Bad input is reported
 * by exceptions.
 */
#include "Analytics/AnalyticsEventPayload.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace kestrova {

namespace {

using nlohmann::json;

// Without the check, the JSON library would write NaN or infinity as null without an error. The
// exception leaves make unconverted, since the loop calling this stands outside its try block.
json toJson(const TrackingValue& value) {
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, double>) {
                // The platform serialiser refuses what JSON cannot write.
                if (!std::isfinite(v)) throw std::invalid_argument("Invalid number value (NaN or infinity) in JSON write");
            }
            return json(v);
        },
        value);
}

// Fills in a trait that is not set, since fromObject requires the user and session ids to be
// present as text.
std::string traitOrZero(const AnalyticsTraitMap& traits, AnalyticsTraits trait) {
    auto found = traits.find(trait);
    return found == traits.end() ? kZeroUUIDText : found->second;
}

// A braced list of pairs that each start with a string becomes a JSON object, which is also how
// emit_time turns into a nested object.
json toObject(const AnalyticsEventPayload& p) {
    return json{{"idempotency_key", p.idempotencyKey.uuidString()},
                {"version", p.version},
                {"tracking_source", p.trackingSource},
                {"service", p.service},
                {"emit_time", {{"seconds", p.emitSeconds}, {"nanos", p.emitNanos}}},
                {"event", p.event},
                {"user_id", p.userId},
                {"session_id", p.sessionId},
                {"data", p.data},
                {"visitor_id", p.visitorId}};
}

const json& required(const json& object, const char* key, json::value_t type) {
    auto found = object.find(key);
    if (found == object.end()) throw std::runtime_error(std::string("keyNotFound: ") + key);
    // The parser stores non-negative integers as unsigned, so comparing types directly would
    // reject a plain 5; is_number_integer accepts signed and unsigned alike.
    const bool ok = type == json::value_t::number_integer ? found->is_number_integer() : found->type() == type;
    if (!ok) throw std::runtime_error(std::string("typeMismatch: ") + key);
    return *found;
}

std::string text(const json& object, const char* key) {
    return required(object, key, json::value_t::string).get<std::string>();
}

AnalyticsEventPayload fromObject(const json& object) {
    if (!object.is_object()) throw std::runtime_error("typeMismatch: payload");
    AnalyticsEventPayload p;
    auto key = foundation::UUID::fromString(text(object, "idempotency_key"));
    if (!key) throw std::runtime_error("dataCorrupted: idempotency_key");
    p.idempotencyKey = *key;
    p.version = text(object, "version");
    p.trackingSource = text(object, "tracking_source");
    p.service = text(object, "service");
    const json& emit = required(object, "emit_time", json::value_t::object);
    p.emitSeconds = required(emit, "seconds", json::value_t::number_integer).get<std::int64_t>();
    const auto nanos = required(emit, "nanos", json::value_t::number_integer).get<std::int64_t>();
    // Checked while still 64 bits wide, as the cast below would alter a value that does not fit.
    if (nanos < INT32_MIN || nanos > INT32_MAX) throw std::runtime_error("dataCorrupted: nanos");
    p.emitNanos = static_cast<std::int32_t>(nanos);
    p.event = text(object, "event");
    p.userId = text(object, "user_id");
    p.sessionId = text(object, "session_id");
    p.data = text(object, "data");
    auto visitor = object.find("visitor_id");
    if (visitor == object.end() || visitor->is_null()) {
        p.visitorId = kZeroUUIDText;
    } else {
        if (!visitor->is_string()) throw std::runtime_error("typeMismatch: visitor_id");
        p.visitorId = visitor->get<std::string>();
    }
    return p;
}

}  // namespace

AnalyticsEventPayload AnalyticsEventPayload::make(const TrackingEvent& event, const AnalyticsTraitMap& traits,
                                                  const TrackingData& context, foundation::Date now) {
    AnalyticsEventPayload p;
    p.idempotencyKey = foundation::UUID::random();
    const double since1970 = now.timeIntervalSince1970();
    // Rounding down keeps nanos from going negative: 12.25 gives 12 and 250,000,000, and -0.25
    // gives -1 and 750,000,000.
    const double whole = std::floor(since1970);
    p.emitSeconds = static_cast<std::int64_t>(whole);
    // For a tiny negative time the difference can round to 1.0, which would give 1,000,000,000
    // nanos; min holds it at 999,999,999.
    p.emitNanos = std::min<std::int32_t>(999'999'999, static_cast<std::int32_t>((since1970 - whole) * 1e9));
    p.version = event.version;
    p.event = event.name;
    p.service = event.service;
    p.userId = traitOrZero(traits, AnalyticsTraits::userId);
    p.sessionId = traitOrZero(traits, AnalyticsTraits::sessionId);
    p.visitorId = traitOrZero(traits, AnalyticsTraits::visitorId);

    // The event's own data wins over the context and the school id: neither insert nor emplace
    // overwrites an existing key.
    TrackingData merged = event.data;
    if (event.needContext) merged.insert(context.begin(), context.end());  // insert keeps existing keys
    if (event.needSchoolId) {
        if (auto school = traits.find(AnalyticsTraits::schoolId); school != traits.end())
            merged.emplace("trackee_school_id", school->second);
    }
    // Starts as an object, so that empty data becomes {} and not null.
    json object = json::object();
    for (const auto& [key, value] : merged) object[key] = toJson(value);
    try {
        p.data = object.dump();
    } catch (const json::type_error&) {
        throw AnalyticsEventPayloadFailure(AnalyticsEventPayloadError::cannotEncodeDataToString);
    }
    return p;
}

std::string AnalyticsEventPayload::jsonText() const { return toObject(*this).dump(); }

std::string AnalyticsEventPayload::encodeList(const std::vector<AnalyticsEventPayload>& payloads) {
    json array = json::array();
    for (const auto& p : payloads) array.push_back(toObject(p));
    return array.dump();
}

// All or nothing: one bad element fails the whole list. The journal reader passes one payload at a
// time, which limits such a loss to one line.
std::vector<AnalyticsEventPayload> AnalyticsEventPayload::decodeList(const std::string& text) {
    const json array = json::parse(text);  // throws on malformed text
    if (!array.is_array()) throw std::runtime_error("typeMismatch: expected an array");
    std::vector<AnalyticsEventPayload> out;
    out.reserve(array.size());
    for (const auto& element : array) out.push_back(fromObject(element));
    return out;
}

}  // namespace kestrova
