/*
 * Builds the session behind a Network and the function that sends routes through it. make() ties
 * the token refresh interceptor, the session and the response queue together; makeRequestRoute()
 * returns the closure that, for each subscription, builds a request, starts a task and turns its
 * answer into a value or a NetworkError. A TaskSubscription settles the race between cancelling
 * and completing, so a subscriber gets at most one outcome. live() keeps one such client for the
 * process, guarded by a mutex.
 */
#include "NetworkKit/Network.h"

#include <chrono>
#include <mutex>

#include "NetworkKit/HTTPHeaderValues.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "NetworkKit/RefreshTokenInterceptor.h"
#include "platform/foundation/Locale.h"
#include "platform/http/DefaultHeaders.h"
#include "platform/http/Session.h"

namespace kestrova {

namespace {

using Publisher = Network::ResponsePublisher;
using Subscriber = reactive::SubscriberPtr<Response, NetworkError>;

// Holds the task of one subscription; cancelling it cancels the request and silences the result.
class TaskSubscription final : public reactive::Subscription {
public:
    void cancel() override {
        // The task is moved out under the lock and cancelled after it is released, so a completion
        // handler run from within cancel() could still take the mutex, which is not recursive.
        std::shared_ptr<http::DataTask> task;
        {
            std::lock_guard lock(mutex_);
            if (cancelled_) return;
            cancelled_ = true;
            task = std::move(task_);
        }
        if (task) task->cancel();
    }
    // False when the subscription was cancelled first: the task is then not started.
    bool attach(std::shared_ptr<http::DataTask> task) {
        // The subscriber holds the subscription before the task exists and may already have
        // cancelled it; the check and the store share one lock, so no cancel can slip between
        // them.
        std::lock_guard lock(mutex_);
        if (cancelled_) return false;
        task_ = std::move(task);
        return true;
    }
    // Ends the subscription's interest; false when it had been cancelled.
    bool complete() {
        std::lock_guard lock(mutex_);
        if (cancelled_) return false;
        // The same flag marks both endings: after completion a late cancel() does nothing and a
        // second complete() returns false. The reset lets go of the task, whose handler captures
        // this subscription.
        cancelled_ = true;
        task_.reset();
        return true;
    }

private:
    std::mutex mutex_;
    bool cancelled_ = false;
    std::shared_ptr<http::DataTask> task_;
};

// Maps the four combinations of response and error. A response without an error is a success; with
// an unacceptable status it becomes a failure that still carries the response, so its body can be
// read; with another error only that error is passed on. With no response the error is wrapped, or
// is unknown when there is none.
reactive::Result<Response, NetworkError> resultOf(http::DataResponse answer) {
    using R = reactive::Result<Response, NetworkError>;
    if (answer.response) {
        auto response = std::make_shared<const http::Response>(std::move(*answer.response));
        Response value(response->statusCode, response->body, std::move(answer.request), response);
        if (!answer.error) return R::success(std::move(value));
        if (answer.error->kind() == http::Error::Kind::unacceptableStatusCode) {
            return R::failure(NetworkError::invalidStatusCode(std::move(value)));
        }
        return R::failure(NetworkError::underlying(foundation::AnyError(*answer.error)));
    }
    if (!answer.error) return R::failure(NetworkError::unknown());
    return R::failure(NetworkError::underlying(foundation::AnyError(*answer.error)));
}

// A success is one value followed by the finished completion; a failure is a completion alone.
void deliver(const Subscriber& subscriber, reactive::Result<Response, NetworkError> result) {
    if (result.isSuccess()) {
        subscriber->receive(std::move(result).value());
        subscriber->receiveCompletion(reactive::finished);
    } else {
        subscriber->receiveCompletion(reactive::Completion<NetworkError>::failure(std::move(result).error()));
    }
}

// The closures hold the session strongly, so it lives as long as the returned function or a
// publisher made from it. The interceptor is held weakly, and once it is gone a 401 is treated
// like any other status. The route is copied into the publisher, because the request is built only
// at subscription, when the caller's reference may have ended.
std::function<Publisher(const Route&)> makeRequestRoute(
    std::shared_ptr<http::Session> session, dispatch::DispatchQueue responseQueue,
    std::vector<std::shared_ptr<NetworkEventMonitor>> monitors, std::weak_ptr<RefreshTokenInterceptor> refresher) {
    return [session, responseQueue, monitors, refresher](const Route& route) {
        return Publisher([session, responseQueue, monitors, refresher, route](Subscriber subscriber) {
            auto subscription = std::make_shared<TaskSubscription>();
            // Comes first so that the subscriber can cancel at any time from here on, even inside
            // this call; attach() below notices it.
            subscriber->receiveSubscription(subscription);
            std::optional<http::Request> built;
            try {
                built.emplace(route.asURLRequest());
            } catch (const std::exception&) {
                // Nothing is sent: the encoder's failure is the call's failure.
                auto error = foundation::AnyError::current();
                // Delivered through the response queue, as answers are, rather than from inside
                // the subscribe call. complete() drops it if the subscription was cancelled
                // meanwhile.
                responseQueue.async([subscriber, subscription, error] {
                    if (subscription->complete()) {
                        subscriber->receiveCompletion(
                            reactive::Completion<NetworkError>::failure(NetworkError::underlying(error)));
                    }
                });
                return;
            }
            // Kept for the monitors only: without them the request moves into its task uncopied.
            std::optional<http::Request> watched;
            // Has to precede the move of the built request into the task below.
            if (!monitors.empty()) watched = *built;
            const auto started = std::chrono::steady_clock::now();
            auto task = session->dataTask(
                std::move(*built), http::Validation::standard(), responseQueue,
                [subscriber, subscription, monitors, watched, started, refresher](http::DataResponse answer) {
                    // Monitors are notified before the complete() check, so they also hear of an
                    // answer whose subscription was cancelled. The duration is taken once here, so
                    // waiting in a monitor's queue does not add to it.
                    if (watched) {
                        const double duration =
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                        for (const auto& monitor : monitors) {
                            monitor->queue().async([monitor, request = *watched, answer, duration] {
                                // The request recorded in the answer is preferred; the copy made
                                // before sending stands in when there is none.
                                monitor->requestDidFinish(answer.request.value_or(request), answer, duration);
                            });
                        }
                    }
                    // A 401 its refresh found no answer for says nothing about the call.
                    const auto interceptor = refresher.lock();
                    // Must be worked out before resultOf() takes the answer apart. The interceptor
                    // is asked only about a 401 that carries its request.
                    const bool refreshUnanswered = interceptor && answer.error && answer.request &&
                                                   answer.error->statusCode() == 401 &&
                                                   interceptor->takeRefreshUnanswered(*answer.request);
                    if (!subscription->complete()) return;
                    auto result = resultOf(std::move(answer));
                    if (refreshUnanswered && !result.isSuccess()) {
                        result = reactive::Result<Response, NetworkError>::failure(std::move(result).error().refreshFoundNoAnswer());
                    }
                    deliver(subscriber, std::move(result));
                });
            // Cancelled while the request was being built: the task is never resumed and the
            // monitors hear nothing of it.
            if (!subscription->attach(task)) return;
            // Queued before the task resumes, so a monitor with a serial queue sees the start
            // ahead of the finish. Dereferencing watched is valid here because it is set whenever
            // there is a monitor.
            for (const auto& monitor : monitors) {
                monitor->queue().async([monitor, request = *watched] { monitor->requestDidResume(request); });
            }
            task->resume();
        });
    };
}

}  // namespace

reactive::AnyPublisher<reactive::Unit, NetworkError> Network::apiRequest(const Route& route) const {
    return requestRoute(route).map([](const Response&) { return reactive::unit; });
}

const coding::JSONDecoder& Network::sharedDecoder() {
    static const coding::JSONDecoder decoder = [] {
        coding::JSONDecoder d;
        d.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
        d.dateDecodingStrategy = coding::DateDecodingStrategy::iso8601();
        return d;
    }();
    return decoder;
}

http::HTTPHeaders Network::defaultHeaders(const std::vector<std::string>& preferredLanguages) {
    http::HTTPHeaders headers;
    headers.add("Accept-Encoding", http::defaultAcceptEncoding());
    // With no languages the header is left out altogether, and make() then stores an empty
    // acceptLanguage.
    if (const auto languages = http::acceptLanguage(preferredLanguages); !languages.empty()) {
        headers.add("Accept-Language", languages);
    }
    headers.add(userAgent().first, userAgent().second);
    return headers;
}

Network Network::make(NetworkSessionOptions options) {
    // The interceptor and the session need each other: the configuration takes the interceptor, so
    // it is created first and receives the session through attach() afterwards.
    auto interceptor = std::make_shared<RefreshTokenInterceptor>(
        options.keychain, options.refreshQueue.value_or(dispatch::DispatchQueue::main()), options.sessionEpoch);
    interceptor->listen();
    http::SessionConfiguration configuration;
    configuration.defaultHeaders = defaultHeaders(options.preferredLanguages);
    configuration.cookieStore = options.cookieStore;
    configuration.interceptor = interceptor;
    configuration.queueLabel = "com.kestrova.network.session";
    Network network;
    // Read before the configuration is moved into the session.
    network.acceptLanguage = configuration.defaultHeaders.value("Accept-Language").value_or("");
    auto session = std::make_shared<http::Session>(std::move(configuration));
    interceptor->attach(session);
    // A concurrent queue can run the deliveries of different calls at the same time and in any
    // order, so subscribers that share state have to synchronize it.
    dispatch::DispatchQueue responseQueue("com.kestrova.network.response", dispatch::QoS::utility,
                                          dispatch::DispatchQueue::Attributes::concurrent);
    network.requestRoute = makeRequestRoute(std::move(session), std::move(responseQueue),
                                            std::move(options.eventMonitors), interceptor);
    return network;
}

namespace {
std::mutex liveMutex;
std::shared_ptr<const Network> liveNetwork;
}  // namespace

const Network& Network::live() {
    // Held while the client is built, so that two first callers do not create two sessions.
    // Nothing that make() runs may call live() or resetLive() on this thread, as the mutex is not
    // recursive.
    std::lock_guard lock(liveMutex);
    if (!liveNetwork) {
        NetworkSessionOptions options;
        options.cookieStore = sharedCookieStorage();
        // The token store of the configuration in force at each call, not at creation: the live
        // builder and the debug menu set the configuration after the network exists.
        KeychainClient configured;
        // configuration() returns a copy that lives until the end of the statement, so the store
        // works without the configuration's mutex being held.
        configured.save = [](const TokenData& token) { return NetworkKit::configuration().keychain.save(token); };
        configured.getToken = [] { return NetworkKit::configuration().keychain.getToken(); };
        configured.clearToken = [] { return NetworkKit::configuration().keychain.clearToken(); };
        configured.saveWhileSignedIn = [](const TokenData& signIn, const std::optional<TokenData>& token,
                                          const std::function<void()>& alongside) {
            return NetworkKit::configuration().keychain.saveWhileSignedIn(signIn, token, alongside);
        };
        options.keychain = std::move(configured);
        // Read once: a later change of the preferred languages reaches the headers only after
        // resetLive() and a new live().
        options.preferredLanguages = foundation::Locale::preferredLanguages();
        liveNetwork = std::make_shared<const Network>(make(std::move(options)));
    }
    return *liveNetwork;
}

void Network::resetLive() {
    std::lock_guard lock(liveMutex);
    // Callers hold plain references: the value they hold stays valid for the life of the process.
    static std::vector<std::shared_ptr<const Network>> retired;
    // Moving from the pointer leaves it null, which is what makes the next live() build a new
    // client. Before any live() there is nothing to retire.
    if (liveNetwork) retired.push_back(std::move(liveNetwork));
}

}  // namespace kestrova
