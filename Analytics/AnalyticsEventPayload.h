#pragma once
// The stored and uploaded form of one tracked event. Two payloads are the same queue element
// when their idempotency keys are equal, whatever else they hold.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Analytics/AnalyticsTraits.h"
#include "Analytics/TrackingEvent.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

inline constexpr const char* kZeroUUIDText = "00000000-0000-0000-0000-000000000000";

enum class AnalyticsEventPayloadError { cannotEncodeDataToString };

class AnalyticsEventPayloadFailure : public std::runtime_error {
public:
    explicit AnalyticsEventPayloadFailure(AnalyticsEventPayloadError error)
        : std::runtime_error("cannotEncodeDataToString"), error_(error) {}
    AnalyticsEventPayloadError error() const { return error_; }

private:
    AnalyticsEventPayloadError error_;
};

struct AnalyticsEventPayload {
    foundation::UUID idempotencyKey;
    std::string version;
    std::string trackingSource = "iOS";
    std::string service;
    std::int64_t emitSeconds = 0;  // "emit_time": {"seconds", "nanos"}
    std::int32_t emitNanos = 0;
    std::string event;
    std::string userId;
    std::string sessionId;
    std::string data;  // compact JSON text of the merged data map
    std::string visitorId;

    // Throws AnalyticsEventPayloadFailure when the data is not valid UTF-8 text.
    static AnalyticsEventPayload make(const TrackingEvent& event, const AnalyticsTraitMap& traits,
                                      const TrackingData& context, foundation::Date now);

    // The payload object with its ten snake_case keys, as JSON text.
    std::string jsonText() const;
    // A JSON array of payload objects; decoding throws on a missing or mistyped required key
    // (a missing "visitor_id" reads as the zero UUID text).
    static std::string encodeList(const std::vector<AnalyticsEventPayload>& payloads);
    static std::vector<AnalyticsEventPayload> decodeList(const std::string& json);

    friend bool operator==(const AnalyticsEventPayload& a, const AnalyticsEventPayload& b) {
        return a.idempotencyKey == b.idempotencyKey;
    }
};

// The queue: ordered by key, which is as good an order as any set's.
using AnalyticsEventQueue = std::map<foundation::UUID, AnalyticsEventPayload>;

}  // namespace kestrova
