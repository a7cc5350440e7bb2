#pragma once
// Adapts every request before it is sent (the first time and on each retry) and decides
// whether a failed request is sent again. Both run on the session's serial queue; their
// completions may be called later, from any thread, exactly once.
#include <functional>
#include <optional>
#include <variant>

#include "platform/http/Error.h"
#include "platform/http/Request.h"
#include "platform/http/Response.h"

namespace http {

class Session;

enum class RetryDecision { retry, doNotRetry };

struct RetryContext {
    Request request;                  // the request as last sent
    std::optional<Response> response; // present when an answer arrived (validation failures)
    Error error;
    int retryCount = 0;               // how many times this task has already been sent again
};

class RequestInterceptor {
public:
    using AdaptResult = std::variant<Request, Error>;
    virtual ~RequestInterceptor() = default;

    virtual void adapt(const Request& request, Session& session, std::function<void(AdaptResult)> completion) {
        (void)session;
        completion(request);
    }
    virtual void retry(const RetryContext& context, Session& session, std::function<void(RetryDecision)> completion) {
        (void)context;
        (void)session;
        completion(RetryDecision::doNotRetry);
    }
};

}  // namespace http
