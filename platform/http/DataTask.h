#pragma once
// One request's life in a session: created suspended, started by resume(), ended by its one
// completion (an answer, an error, or cancelled).
#include <functional>
#include <memory>
#include <optional>

#include "platform/http/Error.h"
#include "platform/http/Request.h"
#include "platform/http/Response.h"

namespace http {

// What a finished task delivers: the request as last sent (after adaptation; absent when
// nothing was sent), the answer when one arrived, and the error, if any. A validation failure
// carries both the answer and the error.
struct DataResponse {
    std::optional<Request> request;
    std::optional<Response> response;
    std::optional<Error> error;
};

// The session keeps a resumed task alive until its completion is delivered: dropping the
// handle neither cancels the task nor loses the completion.
class DataTask {
public:
    virtual ~DataTask() = default;
    // Starts the task; later calls do nothing.
    virtual void resume() = 0;
    // Aborts the transfer; the completion then reports Error::Kind::cancelled, unless it has
    // already been delivered. Cancelling a task that was never resumed also reports it.
    virtual void cancel() = 0;
};

}  // namespace http
