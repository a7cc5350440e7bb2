/*
 * Sends a batch of event payloads as one JSON POST and reports the outcome through completion.
 * send encodes the payloads, builds the request, starts a session task and returns a handle to it.
 * If the body or the URL cannot be built, completion runs before send returns and the handle is
 * null; otherwise the outcome comes from the answer handler, which is given the utility queue. The
 * requester must be owned by a shared_ptr, because that handler reaches it through a weak one.
 */
#include "Analytics/TrackingRequester.h"

#include <nlohmann/json.hpp>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/http/Session.h"

namespace kestrova {

namespace {

class DataTaskAdapter final : public URLSessionDataTaskType {
public:
    explicit DataTaskAdapter(std::shared_ptr<http::DataTask> task) : task_(std::move(task)) {}
    void resume() override { task_->resume(); }
    void cancel() override { task_->cancel(); }

private:
    std::shared_ptr<http::DataTask> task_;
};

// Connectivity and cancellation are expected on a phone and are not worth an error report.
bool isQuietTransportError(http::Error::Kind kind) {
    // This decides only whether notifyError is called: a timed-out or cancelled request is still
    // logged and still ends in retry. Kinds not listed here are reported.
    switch (kind) {
        case http::Error::Kind::timedOut:
        case http::Error::Kind::cancelled:
        case http::Error::Kind::connectionLost:
        case http::Error::Kind::cannotConnect:
            return true;
        default:
            return false;
    }
}

}  // namespace

TrackingRequester::TrackingRequester(std::shared_ptr<http::Session> session, foundation::URL baseURL,
                                     Monitoring monitoring)
    : baseURL_(std::move(baseURL)), session_(std::move(session)), monitoring_(std::move(monitoring)) {}

std::shared_ptr<TrackingRequester> TrackingRequester::make(std::shared_ptr<http::Session> session,
                                                           foundation::URL baseURL, Monitoring monitoring) {
    return std::shared_ptr<TrackingRequester>(
        new TrackingRequester(std::move(session), std::move(baseURL), std::move(monitoring)));
}

std::string TrackingRequester::encodeBody(const std::vector<AnalyticsEventPayload>& events) {
    nlohmann::json list = nlohmann::json::array();
    // Each payload is parsed from its own text so that it nests as JSON and not as a quoted
    // string. Malformed text throws, so one bad payload fails the whole batch. An empty list gives
    // {"events":[]}.
    for (const auto& payload : events) list.push_back(nlohmann::json::parse(payload.jsonText()));
    return nlohmann::json{{"events", std::move(list)}}.dump();
}

std::shared_ptr<URLSessionDataTaskType> TrackingRequester::send(const std::vector<AnalyticsEventPayload>& events,
                                                                Completion completion) {
    std::string body;
    try {
        body = encodeBody(events);
    } catch (const std::exception& error) {
        monitoring_.logger.error("fail to encode payload", {{"error", std::string(error.what())}});
        if (monitoring_.notifyError) monitoring_.notifyError(foundation::AnyError(std::runtime_error(error.what())));
        // Not retry, since encoding the same payloads again would fail in the same way.
        completion(TrackingSendResult::corrupted);
        return nullptr;
    }
    auto url = foundation::URL::fromString(baseURL_.absoluteString() + kBatchTrackPath);
    if (!url) {
        completion(TrackingSendResult::retry);
        return nullptr;
    }
    http::Request request(*url);
    request.method = "POST";
    request.timeoutInterval = 60;
    request.headers.set("Content-Type", "application/json");
    request.body = foundation::Data::fromString(body);

    // A pending request does not keep the requester alive. If it is gone when the answer arrives,
    // logging is skipped but completion still runs.
    std::weak_ptr<TrackingRequester> weak = weak_from_this();
    // The session does not keep its tasks alive: the task holds itself until it completes, so a
    // caller that drops the returned handle still gets its one outcome.
    auto keepAlive = std::make_shared<std::shared_ptr<http::DataTask>>();
    auto task = session_->dataTask(
        std::move(request), http::Validation::none(), dispatch::DispatchQueue::global(dispatch::QoS::utility),
        [weak, completion, keepAlive](http::DataResponse answer) {
            // Emptying keepAlive ends the task's hold on itself, while the local variable keeps
            // the task alive until the handler returns.
            auto released = std::move(*keepAlive);
            auto self = weak.lock();
            // A validation failure is let through, so that an answer with an HTTP status is judged
            // by outcomeForStatus below.
            if (answer.error && !answer.error->isValidationFailure()) {
                if (self) {
                    self->monitoring_.logger.error("sending request failed",
                                                   {{"error", std::string(answer.error->what())}});
                    if (!isQuietTransportError(answer.error->kind()) && self->monitoring_.notifyError)
                        self->monitoring_.notifyError(foundation::AnyError(*answer.error));
                }
                return completion(TrackingSendResult::retry);
            }
            if (answer.response) {
                return completion(outcomeForStatus(answer.response->statusCode));
            }
            if (self) {
                self->monitoring_.logger.error(
                    "no status code found", {{"error", answer.error ? std::string(answer.error->what()) : "nil"}});
            }
            completion(TrackingSendResult::retry);
        });
    *keepAlive = task;
    auto adapter = std::make_shared<DataTaskAdapter>(task);
    // Start only once keepAlive is filled: a handler that ran earlier would find it empty, and the
    // later assignment would leave the task holding itself for good.
    adapter->resume();
    return adapter;
}

}  // namespace kestrova
