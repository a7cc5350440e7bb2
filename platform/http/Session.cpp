#include "platform/http/Session.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>

#include "platform/dispatch/MainQueueMarks.h"
#include "platform/http/CurlEngine.h"

namespace http {

bool isLoopbackHost(const std::string& rawHost) {
    std::string host = rawHost;
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host == "localhost" || host == "::1") return true;
    in_addr v4{};
    return ::inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

namespace {

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Resolves a Location value against the URL that answered.
std::optional<foundation::URL> resolve(const foundation::URL& base, const std::string& location) {
    CURLU* u = curl_url();
    std::optional<foundation::URL> out;
    if (curl_url_set(u, CURLUPART_URL, base.absoluteString().c_str(), 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* text = nullptr;
        if (curl_url_get(u, CURLUPART_URL, &text, 0) == CURLUE_OK) {
            out = foundation::URL::fromString(text);
            curl_free(text);
        }
    }
    curl_url_cleanup(u);
    return out;
}

std::string origin(const foundation::URL& url) {
    return url.scheme().value_or("") + "://" + url.host().value_or("") + ":" +
           std::to_string(url.port().value_or(-1));
}

}  // namespace

class Session::Impl {
public:
    Impl(Session* owner, const SessionConfiguration& configuration, dispatch::DispatchQueue queue)
        : owner(owner), configuration(configuration), queue(std::move(queue)) {}

    Session* currentOwner() {
        std::lock_guard lock(ownerMutex);
        return owner;
    }

    std::mutex ownerMutex;
    Session* owner;  // cleared when the session goes away
    SessionConfiguration configuration;
    dispatch::DispatchQueue queue;
    detail::CurlEngine engine;
};

namespace {

class SessionDataTask final : public DataTask, public std::enable_shared_from_this<SessionDataTask> {
public:
    SessionDataTask(std::weak_ptr<Session::Impl> session, const SessionConfiguration& configuration,
                    dispatch::DispatchQueue sessionQueue, Request request, Validation validation,
                    dispatch::DispatchQueue deliverQueue, Session::Completion completion)
        : session_(std::move(session)),
          hasInterceptor_(configuration.interceptor != nullptr),
          cookieStore_(configuration.cookieStore),
          sessionQueue_(std::move(sessionQueue)),
          original_(std::move(request)),
          validation_(validation),
          deliverQueue_(std::move(deliverQueue)),
          completion_(std::move(completion)) {}

    void resume() override {
        if (started_.exchange(true)) return;
        {
            std::lock_guard lock(mutex_);
            if (!finished_) underWay_ = std::make_shared<dispatch::OffMainWork>();
        }
        // Without an interceptor nothing has to run on the session queue before sending: the
        // task's state is not shared with another thread until the transfer starts.
        if (!hasInterceptor_) return startAttempt();
        // Adapt runs on the session queue. When that queue is idle the caller's thread runs it
        // as the queue, and sends, rather than waking the queue's thread to do the same.
        if (sessionQueue_.runIfIdle([this] { startAttempt(); })) return;
        sessionQueue_.async([self = shared_from_this()] { self->startAttempt(); });
    }

    void cancel() override {
        std::uint64_t transfer = 0;
        std::shared_ptr<const Request> sent;
        {
            std::lock_guard lock(mutex_);
            if (cancelled_ || finished_) return;
            cancelled_ = true;
            transfer = transferId_;
            sent = sent_;
        }
        if (transfer != 0) {
            if (auto impl = session_.lock()) impl->engine.cancel(transfer);
        }
        finish({copyOf(sent), std::nullopt, Error(Error::Kind::cancelled, "cancelled")});
    }

private:
    static std::optional<Request> copyOf(const std::shared_ptr<const Request>& request) {
        if (!request) return std::nullopt;
        return *request;
    }
    std::optional<Request> sent() const { return copyOf(sent_); }

    bool isCancelled() {
        std::lock_guard lock(mutex_);
        return cancelled_ || finished_;
    }

    // Runs on the session queue: adapt, then send.
    void startAttempt() {
        if (isCancelled()) return;
        auto impl = session_.lock();
        if (!impl) return finishGone();
        redirects_ = 0;
        auto interceptor = impl->configuration.interceptor;
        Session* owner = impl->currentOwner();
        if (!interceptor || !owner) return send(original_);
        auto self = shared_from_this();
        interceptor->adapt(original_, *owner, [self](RequestInterceptor::AdaptResult result) {
            auto proceed = [self, result = std::move(result)]() mutable {
                if (auto* error = std::get_if<Error>(&result)) {
                    return self->finish({std::nullopt, std::nullopt, *error});
                }
                self->send(std::get<Request>(std::move(result)));
            };
            // An adapter that answers at once (the usual case) is still on the session queue.
            if (self->sessionQueue_.isCurrent()) return proceed();
            self->sessionQueue_.async(std::move(proceed));
        });
    }

    void send(Request request) {
        if (isCancelled()) return;
        auto impl = session_.lock();
        if (!impl) return finishGone();
        const std::string scheme = [&] {
            std::string s = request.url.scheme().value_or("");
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
            return s;
        }();
        const std::string host = request.url.host().value_or("");
        if ((scheme != "http" && scheme != "https") || host.empty()) {
            return finish({std::nullopt, std::nullopt,
                           Error(Error::Kind::invalidURL, "unsupported URL: " + request.url.absoluteString())});
        }
        if (scheme == "http" && !isLoopbackHost(host)) {
            return finish({std::nullopt, std::nullopt,
                           Error(Error::Kind::insecureTransport,
                                 "plain http is allowed only to loopback hosts: " + request.url.absoluteString())});
        }
        // What goes out besides the request's own fields: the defaults it does not override and
        // the cookies. The request itself is shared with the transfer, not copied.
        HTTPHeaders extra;
        for (const auto& [name, value] : impl->configuration.defaultHeaders) {
            if (!request.headers.contains(name)) extra.add(name, value);
        }
        if (impl->configuration.cookieStore && !request.headers.contains("Cookie")) {
            if (auto cookies = impl->configuration.cookieStore->cookieHeader(request.url)) {
                extra.set("Cookie", *cookies);
            }
        }
        auto sending = std::make_shared<const Request>(std::move(request));
        // The transfer keeps the task alive: a caller that drops its handle still gets its
        // completion.
        auto self = shared_from_this();
        auto queue = sessionQueue_;
        std::lock_guard lock(mutex_);
        if (cancelled_ || finished_) return;
        sent_ = sending;  // guarded: cancel() reads it from another thread
        transferId_ = impl->engine.start(std::move(sending), std::move(extra), [self, queue](detail::CurlResult result) {
            if (self->finishOnTransferThread(result)) return;
            // Redirects and retry decisions are the session queue's work. When that queue is
            // idle the engine's thread runs them as the queue; with no other transfer waiting,
            // it then delivers what ended there as the response queue, once it has left the
            // session queue.
            const bool quiet = result.engineQuiet;
            std::function<void()> delivery;
            const bool ran = queue.runIfIdle([&] {
                const Lend outer = lend;
                lend = quiet ? Lend{self.get(), &delivery} : Lend{};
                self->handle(std::move(result));
                lend = outer;
            });
            if (!ran) {
                queue.async([self, result = std::move(result)]() mutable { self->handle(std::move(result)); });
            } else if (delivery) {
                self->deliverQueue_.sync(delivery);
            }
        });
    }

    // Runs on the engine's thread. An answer that ends the task with nothing for the session
    // queue to do (no redirect to follow, nothing for the interceptor's retry to decide) is
    // delivered from here, saving a thread hop. The task's state read here was last written by
    // send() before the transfer was handed to the engine, under the engine's lock.
    bool finishOnTransferThread(detail::CurlResult& result) {
        if (!result.response || session_.expired()) return false;
        {
            std::lock_guard lock(mutex_);
            if (cancelled_ || finished_) return false;
        }
        Response& response = *result.response;
        if (sent_->followRedirects && isRedirect(response.statusCode) && response.headers.value("Location")) {
            return false;
        }
        auto error = validate(*sent_, response, validation_);
        if (error && hasInterceptor_) return false;
        {
            // Checked and stored as one step against cancel(): an answer to a task cancelled
            // meanwhile (a refresh ended by a logout) leaves no cookie behind the logout's clear.
            std::lock_guard lock(mutex_);
            transferId_ = 0;
            if (cancelled_) return true;
            if (cookieStore_ && sent_->storesCookies) cookieStore_->storeCookies(response.headers, response.url);
        }
        finish({sent(), std::move(response), std::move(error)}, result.engineQuiet);
        return true;
    }

    void handle(detail::CurlResult result) {
        {
            std::lock_guard lock(mutex_);
            transferId_ = 0;
        }
        if (isCancelled()) return;
        auto impl = session_.lock();
        if (!impl) return finishGone();
        if (result.error) return offerRetry(*result.error, std::nullopt);
        Response& response = *result.response;
        if (impl->configuration.cookieStore && sent_->storesCookies) {
            // One step against cancel(), as on the transfer thread.
            std::lock_guard lock(mutex_);
            if (cancelled_) return;
            impl->configuration.cookieStore->storeCookies(response.headers, response.url);
        }

        const std::shared_ptr<const Request> sending = sent_;  // send() below replaces sent_
        const Request& current = *sending;
        const auto location = response.headers.value("Location");
        if (current.followRedirects && isRedirect(response.statusCode) && location) {
            if (++redirects_ > impl->configuration.maximumRedirects) {
                return finish({sent(), std::nullopt, Error(Error::Kind::tooManyRedirects, "too many redirects")});
            }
            auto target = resolve(current.url, *location);
            if (!target) return finish({sent(), response, Error(Error::Kind::invalidURL, "bad Location: " + *location)});
            Request next = current;
            const bool toGet = response.statusCode == 303 ? current.method != "HEAD"
                                                          : (response.statusCode <= 302 && current.method == "POST");
            if (toGet) {
                next.method = "GET";
                next.body = foundation::Data();
                next.headers.remove("Content-Type");
                next.headers.remove("Content-Length");
            }
            if (origin(*target) != origin(current.url)) next.headers.remove("Authorization");
            next.headers.remove("Cookie");
            next.url = *target;
            return send(std::move(next));
        }

        if (auto error = validate(current, response, validation_)) return offerRetry(*error, std::move(response));
        finish({sent(), std::move(response), std::nullopt});
    }

    void offerRetry(Error error, std::optional<Response> response) {
        auto impl = session_.lock();
        if (!impl) return finishGone();
        auto interceptor = impl->configuration.interceptor;
        Session* owner = impl->currentOwner();
        if (!interceptor || !owner || error.kind() == Error::Kind::cancelled) {
            return finish({sent(), std::move(response), std::move(error)});
        }
        RetryContext context{*sent_, response, error, retries_};
        auto self = shared_from_this();
        interceptor->retry(context, *owner, [self, error, response](RetryDecision decision) {
            auto decide = [self, decision, error, response] {
                if (decision == RetryDecision::retry && !self->isCancelled()) {
                    ++self->retries_;
                    return self->startAttempt();
                }
                self->finish({self->sent(), response, error});
            };
            // A decision given at once (the usual "do not retry") is still on the session queue.
            if (self->sessionQueue_.isCurrent()) return decide();
            self->sessionQueue_.async(std::move(decide));
        });
    }

    void finishGone() { finish({sent(), std::nullopt, Error(Error::Kind::cancelled, "the session is gone")}); }

    // On a concurrent queue any thread may run the work, so when the engine has nothing else
    // running its thread delivers as that queue (lendThread) instead of waking another one.
    void finish(DataResponse result, bool lendThread = false) {
        // Held until the answer is on the queue it is delivered to.
        std::shared_ptr<dispatch::OffMainWork> underWay;
        {
            std::lock_guard lock(mutex_);
            if (finished_) return;
            finished_ = true;
            underWay = std::move(underWay_);
        }
        auto completion = std::move(completion_);
        if (lend.task == this && deliverQueue_.isConcurrent()) {
            *lend.delivery = [completion = std::move(completion), result = std::move(result), underWay]() mutable {
                if (completion) completion(std::move(result));
            };
            return;
        }
        if (lendThread && deliverQueue_.isConcurrent()) {
            return deliverQueue_.sync([&] {
                if (completion) completion(std::move(result));
            });
        }
        deliverQueue_.async([completion = std::move(completion), result = std::move(result), underWay]() mutable {
            if (completion) completion(std::move(result));
        });
    }

    // Set while the engine's thread handles this task's answer as the session queue with no
    // other transfer waiting: finishing there leaves the delivery for that thread to make.
    struct Lend {
        const SessionDataTask* task = nullptr;
        std::function<void()>* delivery = nullptr;
    };
    static thread_local Lend lend;

    std::weak_ptr<Session::Impl> session_;
    const bool hasInterceptor_;
    const std::shared_ptr<CookieStore> cookieStore_;
    dispatch::DispatchQueue sessionQueue_;
    const Request original_;
    const Validation validation_;
    dispatch::DispatchQueue deliverQueue_;
    Session::Completion completion_;

    std::atomic<bool> started_{false};
    // From the resume until the answer is delivered: a script's clock waits for it.
    std::shared_ptr<dispatch::OffMainWork> underWay_;
    std::mutex mutex_;
    bool cancelled_ = false;
    bool finished_ = false;
    std::uint64_t transferId_ = 0;
    // The request as last sent (after adaptation, before the defaults and cookies), shared with
    // its transfer. Written by send() under mutex_ (cancel() reads it from any thread); read by
    // the steps, one at a time: on the session queue, on the caller's thread when there is no
    // interceptor, and on the engine's thread once the transfer has ended.
    std::shared_ptr<const Request> sent_;
    int redirects_ = 0;
    int retries_ = 0;
};

thread_local SessionDataTask::Lend SessionDataTask::lend;

}  // namespace

Session::Session(SessionConfiguration configuration)
    : configuration_(std::move(configuration)),
      queue_(configuration_.queueLabel, dispatch::DispatchQueue::Attributes::serial),
      impl_(std::make_shared<Impl>(this, configuration_, queue_)) {}

Session::~Session() {
    {
        std::lock_guard lock(impl_->ownerMutex);
        impl_->owner = nullptr;
    }
    impl_.reset();
}

std::shared_ptr<DataTask> Session::dataTask(Request request, Validation validation, dispatch::DispatchQueue deliverQueue,
                                            Completion completion) {
    return std::make_shared<SessionDataTask>(impl_, configuration_, queue_, std::move(request), validation,
                                             std::move(deliverQueue), std::move(completion));
}

}  // namespace http
