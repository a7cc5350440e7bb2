#pragma once
// Posts a batch of payloads to the tracking service and reduces the answer to what the
// analytics client does with the batch: drop it (sent, corrupted) or keep it (retry).
#include <functional>
#include <memory>
#include <vector>

#include "Analytics/AnalyticsEventPayload.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/URL.h"

namespace http {
class Session;
}

namespace kestrova {

enum class TrackingSendResult { sent, corrupted, retry };

class URLSessionDataTaskType {
public:
    virtual ~URLSessionDataTaskType() = default;
    virtual void resume() = 0;
    virtual void cancel() = 0;
};

class TrackingRequesterType {
public:
    using Completion = std::function<void(TrackingSendResult)>;
    virtual ~TrackingRequesterType() = default;
    // Calls `completion` exactly once, on whatever thread the outcome is known; returns the
    // started task, or nothing when no request was made.
    virtual std::shared_ptr<URLSessionDataTaskType> send(const std::vector<AnalyticsEventPayload>& events,
                                                         Completion completion) = 0;
};

inline constexpr const char* kBatchTrackPath = "/kestrova.tracking.v2/TrackingService/BatchTrack";

class TrackingRequester final : public TrackingRequesterType,
                                public std::enable_shared_from_this<TrackingRequester> {
public:
    // `baseURL`: the environment's API gateway. The session carries the app group's cookies.
    static std::shared_ptr<TrackingRequester> make(std::shared_ptr<http::Session> session,
                                                   foundation::URL baseURL, Monitoring monitoring);

    std::shared_ptr<URLSessionDataTaskType> send(const std::vector<AnalyticsEventPayload>& events,
                                                 Completion completion) override;

    // 200 to 299: sent; any other status: retry.
    static TrackingSendResult outcomeForStatus(int statusCode) {
        return statusCode >= 200 && statusCode <= 299 ? TrackingSendResult::sent : TrackingSendResult::retry;
    }

    // The body: {"events": [payload, ...]}; throws when a payload's texts are not UTF-8.
    static std::string encodeBody(const std::vector<AnalyticsEventPayload>& events);

private:
    TrackingRequester(std::shared_ptr<http::Session> session, foundation::URL baseURL, Monitoring monitoring);

    foundation::URL baseURL_;
    std::shared_ptr<http::Session> session_;
    Monitoring monitoring_;
};

}  // namespace kestrova
