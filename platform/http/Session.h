#pragma once
// The HTTP session: one per process in the programs (tests make their own). It holds the
// default headers, the cookie store and the interceptor, runs adapt and retry on its private
// serial queue, and sends over persistent connections: sequential calls to one host reuse one
// connection.
//
// Transport rules: TLS verification is always on with the system's trust store; plain http is
// accepted only for loopback hosts (localhost, 127.0.0.0/8, ::1) and refused before sending
// otherwise; proxies from the environment are ignored; the answer is decoded from any content
// coding libcurl supports (br, gzip, deflate, zstd), whatever the Accept-Encoding sent.
#include <functional>
#include <memory>
#include <string>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/http/CookieStore.h"
#include "platform/http/DataTask.h"
#include "platform/http/HTTPHeaders.h"
#include "platform/http/RequestInterceptor.h"
#include "platform/http/Validation.h"

namespace http {

struct SessionConfiguration {
    // Sent with every request unless the request has a header of the same name.
    HTTPHeaders defaultHeaders{};
    // Cookies set by answers are stored here and matching ones sent; none when empty.
    std::shared_ptr<CookieStore> cookieStore{};
    std::shared_ptr<RequestInterceptor> interceptor{};
    std::string queueLabel = "com.kestrova.http.session";
    int maximumRedirects = 16;
};

class Session {
public:
    using Completion = std::function<void(DataResponse)>;

    explicit Session(SessionConfiguration configuration);
    // Tasks still running end with a cancelled error.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // A suspended task: resume() adapts and sends the request, follows redirects if the
    // request asks, applies the validation, offers failures to the interceptor's retry, and
    // calls the completion once on deliverQueue. On a concurrent deliverQueue the completion
    // may run on the session's transfer thread (as that queue) when no other transfer is
    // running; later answers wait for it, so it must not block waiting for another request of
    // this session. The session keeps the task alive until the completion has been delivered.
    std::shared_ptr<DataTask> dataTask(Request request, Validation validation, dispatch::DispatchQueue deliverQueue,
                                       Completion completion);

    const SessionConfiguration& configuration() const { return configuration_; }
    // The session's private serial queue, where adapt and retry run. When it is idle the thread
    // that resumes a task, or the transfer thread with an answer for the retry, runs that work
    // as the queue instead of waking the queue's own thread.
    const dispatch::DispatchQueue& queue() const { return queue_; }

    class Impl;

private:
    SessionConfiguration configuration_;
    dispatch::DispatchQueue queue_;
    std::shared_ptr<Impl> impl_;
};

// Whether the host is a loopback address or name, where plain http is allowed.
bool isLoopbackHost(const std::string& host);

}  // namespace http
