#include "NetworkKit/RefreshTokenInterceptor.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "NetworkKit/AuthenticationRecords.h"
#include "NetworkKit/Network.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "NetworkKit/Route.h"
#include "clients/Configuration/NetworkEnvironment.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/http/Session.h"

namespace kestrova {

const std::string& unauthorizedErrorNotification() {
    static const std::string name = "unauthorized_Error";
    return name;
}

RefreshTokenInterceptor::RefreshTokenInterceptor(KeychainClient tokenKeychainAccessor,
                                                 dispatch::DispatchQueue deliveryQueue,
                                                 std::shared_ptr<SessionEpoch> epoch)
    : tokenKeychainAccessor_(std::move(tokenKeychainAccessor)),
      deliveryQueue_(std::move(deliveryQueue)),
      epoch_(epoch ? std::move(epoch) : SessionEpoch::shared()) {}

void RefreshTokenInterceptor::listen() { epoch_->addListener(weak_from_this()); }

void RefreshTokenInterceptor::attach(std::weak_ptr<http::Session> session) {
    std::lock_guard lock(mutex_);
    session_ = std::move(session);
}

bool RefreshTokenInterceptor::isRefreshing() const {
    std::lock_guard lock(mutex_);
    return isRefreshing_;
}

std::optional<TokenData> RefreshTokenInterceptor::latestTokenData() const {
    std::lock_guard lock(mutex_);
    return latestTokenData_;
}

bool RefreshTokenInterceptor::takeRefreshUnanswered(const http::Request& request) {
    std::lock_guard lock(mutex_);
    const auto found = std::find(refreshUnanswered_.begin(), refreshUnanswered_.end(), request);
    if (found == refreshUnanswered_.end()) return false;
    refreshUnanswered_.erase(found);
    return true;
}

namespace {

// The note an adapted request carries: the session epoch it left in.
constexpr const char* kSentInEpoch = "session-epoch";

http::Request notingEpoch(http::Request request, SessionEpoch::Value epoch) {
    request.notes[kSentInEpoch] = std::to_string(epoch);
    return request;
}

// Whether a call of the refresh found no answer: no connection, a time-out, a cut, or a server
// fault. The calls that waited for it were refused for their token only, and nothing was said
// about what they asked.
bool foundNoAnswer(const http::Error& error) {
    switch (error.kind()) {
        case http::Error::Kind::timedOut:
        case http::Error::Kind::cannotConnect:
        case http::Error::Kind::connectionLost:
            return true;
        case http::Error::Kind::unacceptableStatusCode:
            return error.statusCode().value_or(0) >= 500;
        default:
            return false;
    }
}

// What the platform's error says of a session whose account is gone.
constexpr const char* kAccountNotFoundMessage = "account not found";

// Whether the request left in another epoch than `now`. A request without the note (never
// adapted here) counts as the current student's.
bool sentInAnotherEpoch(const http::Request& request, SessionEpoch::Value now) {
    const auto note = request.notes.find(kSentInEpoch);
    return note != request.notes.end() && note->second != std::to_string(now);
}

// A call of the session answered that its account is gone (a 404 whose error says "account not
// found"). The sign-in's token-to-session call is not one: its 404 is an account still to create.
bool answersAccountNotFound(const http::RetryContext& context) {
    if (context.error.kind() != http::Error::Kind::unacceptableStatusCode || context.error.statusCode() != 404 ||
        !context.response) {
        return false;
    }
    const auto& bytes = context.response->body.bytes();
    const auto body = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!body.is_object()) return false;
    const auto message = body.find("message");
    return message != body.end() && message->is_string() && message->get<std::string>() == kAccountNotFoundMessage;
}

}  // namespace

const std::string& accountNotFoundNotification() {
    static const std::string name = "account_not_found_Error";
    return name;
}

void RefreshTokenInterceptor::tellAccountNotFound(const http::Request& request) {
    // The epoch the call left in; a call never adapted here counts as the current student's.
    SessionEpoch::Value epoch = epoch_->current();
    if (const auto note = request.notes.find(kSentInEpoch); note != request.notes.end()) {
        try {
            epoch = std::stoull(note->second);
        } catch (const std::exception&) {
            return;
        }
    }
    NetworkKit::logger().info("a call found the account of its session gone");
    // Only while the session is still the one the call was made in: an answer that lands after it
    // changed hands says nothing of the student signed in now. Checked and posted on the main
    // queue, where the session changes hands.
    dispatch::DispatchQueue::main().async([sessionEpoch = epoch_, epoch] {
        if (sessionEpoch->current() != epoch) return;
        foundation::NotificationCenter::defaultCenter().post(accountNotFoundNotification());
    });
}

void RefreshTokenInterceptor::adapt(const http::Request& request, http::Session&,
                                    std::function<void(AdaptResult)> completion) {
    const SessionEpoch::Value epoch = epoch_->current();
    std::optional<std::string> token;
    if (request.url.path() == tokenToSessionPath) {
        std::lock_guard lock(mutex_);
        const bool own = ownTokenToSession_ && *ownTokenToSession_ == request;
        if (!own) {
            auto it = std::find_if(reforgeReady_.begin(), reforgeReady_.end(),
                                   [&](const auto& entry) { return entry.first == request; });
            if (it != reforgeReady_.end()) {
                token = it->second;
                reforgeReady_.erase(it);
            }
        }
    }
    if (token) {
        try {
            http::Request reforged = request;
            reforged.body = coding::JSONEncoder().encode(TokenToSessionForm{*token});
            return completion(notingEpoch(std::move(reforged), epoch));
        } catch (const std::exception&) {
            // Sent as it was.
        }
    }
    completion(notingEpoch(request, epoch));
}

void RefreshTokenInterceptor::retry(const http::RetryContext& context, http::Session&,
                                    std::function<void(http::RetryDecision)> completion) {
    const std::string path = context.request.url.path();
    // No call to the token path waits for a refresh. The refresh's own token call ends its
    // refresh in its completion, where only a 4xx answer posts "unauthorized_Error". Any other
    // call to the path is a sign-in's code exchange (a bad or used code, an unknown client):
    // its failure says nothing about the stored session, so it fails alone, to its caller. It
    // posts nothing, which would sign out a student who is signed in, and it leaves the
    // requests waiting for a running refresh to that refresh.
    if (path == tokenPath) return completion(http::RetryDecision::doNotRetry);
    if (path != tokenToSessionPath && answersAccountNotFound(context)) {
        tellAccountNotFound(context.request);
        return completion(http::RetryDecision::doNotRetry);
    }
    const bool unauthorized = context.error.kind() == http::Error::Kind::unacceptableStatusCode &&
                              context.error.statusCode() == 401;
    if (!unauthorized || context.retryCount > 0) return completion(http::RetryDecision::doNotRetry);

    // Read before the lock: the epoch is never asked for while the interceptor's state is held.
    const SessionEpoch::Value epoch = epoch_->current();
    // Refused for a student who is gone: a refresh now would be the next student's (or, with
    // nobody signed in, would find no token and sign out nobody), and sending the call again would
    // act for her. It fails with its 401.
    if (sentInAnotherEpoch(context.request, epoch)) {
        NetworkKit::logger().info("a call refused after the session changed hands is not sent again");
        return completion(http::RetryDecision::doNotRetry);
    }
    std::optional<RefreshId> start;
    {
        std::unique_lock lock(mutex_);
        if (ownTokenToSession_ && *ownTokenToSession_ == context.request) {
            lock.unlock();
            return completion(http::RetryDecision::doNotRetry);
        }
        if (path == tokenToSessionPath) reforgePending_.push_back(context.request);
        requestToRetry_.push_back(std::move(completion));
        waitingRequests_.push_back(context.request);
        if (!isRefreshing_) {
            isRefreshing_ = true;
            start = ++refresh_;
            refreshEpoch_ = epoch;
        }
    }
    if (start) startRefresh(*start);
}

std::optional<SessionEpoch::Value> RefreshTokenInterceptor::epochOf(RefreshId id) const {
    std::lock_guard lock(mutex_);
    if (!isRefreshing_ || refresh_ != id) return std::nullopt;
    return refreshEpoch_;
}

void RefreshTokenInterceptor::sessionEpochEnded() {
    std::vector<std::function<void(http::RetryDecision)>> waiting;
    std::vector<reactive::AnyCancellable> calls;
    std::shared_ptr<http::DataTask> task;
    {
        std::lock_guard lock(mutex_);
        if (!isRefreshing_) return;
        // A later step of this refresh finds it ended and does nothing.
        isRefreshing_ = false;
        waiting.swap(requestToRetry_);
        waitingRequests_.clear();
        calls.swap(cancellables_);
        task = std::move(currentTask_);
        reforgePending_.clear();
        reforgeReady_.clear();
        ownTokenToSession_.reset();
        latestTokenData_.reset();
    }
    NetworkKit::logger().info("token refresh ended: the session changed hands",
                              {{"waiting", std::to_string(waiting.size())}});
    if (task) task->cancel();
    calls.clear();
    for (auto& completion : waiting) completion(http::RetryDecision::doNotRetry);
}

void RefreshTokenInterceptor::keep(RefreshId id, reactive::AnyCancellable cancellable) {
    {
        std::lock_guard lock(mutex_);
        if (isRefreshing_ && refresh_ == id) return cancellables_.push_back(std::move(cancellable));
    }
    // The refresh has ended: its store call goes with this handle, outside the lock.
}

void RefreshTokenInterceptor::startRefresh(RefreshId id) {
    std::vector<reactive::AnyCancellable> previous;
    {
        std::lock_guard lock(mutex_);
        previous.swap(cancellables_);
    }
    previous.clear();
    std::weak_ptr<RefreshTokenInterceptor> weak = weak_from_this();
    keep(id, tokenKeychainAccessor_.getToken().sink(
                 [weak, id](reactive::Completion<KeychainAccessorError> completion) {
                     if (!completion.isFailure()) return;
                     if (auto self = weak.lock()) self->finish(id, Outcome::expiredSession);
                 },
                 [weak, id](TokenData stored) {
                     if (auto self = weak.lock()) self->requestToken(id, stored);
                 }));
}

void RefreshTokenInterceptor::requestToken(RefreshId id, const TokenData& stored) {
    if (!epochOf(id)) return;
    const auto environment = NetworkKit::environment();
    const ConnectRefreshTokenForm form{network_environment::connectClientId(environment),
                                       network_environment::connectClientSecret(environment), refreshGrantType,
                                       stored.refreshToken};
    std::optional<http::Request> request;
    try {
        request.emplace(Route::refreshToken(form).asURLRequest());
    } catch (const std::exception&) {
        return finish(id, Outcome::failed);
    }
    std::weak_ptr<RefreshTokenInterceptor> weak = weak_from_this();
    send(id, std::move(*request), [weak, id, stored](http::DataResponse answer) {
        auto self = weak.lock();
        if (!self) return;
        if (answer.error) {
            // Refused by the account service (bad grant, unknown client): the session is over.
            // Anything else (no connection, time-out, a server fault) may pass.
            const auto status = answer.error->statusCode().value_or(0);
            const bool refused =
                answer.error->kind() == http::Error::Kind::unacceptableStatusCode && status >= 400 && status < 500;
            return self->finish(id, refused                      ? Outcome::expiredSession
                                    : foundNoAnswer(*answer.error) ? Outcome::unanswered
                                                                   : Outcome::failed);
        }
        if (!answer.response) return self->finish(id, Outcome::failed);
        ConnectRefreshTokenResponse refreshed;
        try {
            refreshed = Network::sharedDecoder().decode<ConnectRefreshTokenResponse>(answer.response->body);
        } catch (const std::exception&) {
            return self->finish(id, Outcome::failed);
        }
        self->saveToken(
            id, stored, TokenData{refreshed.accessToken, stored.refreshToken, refreshed.tokenType, refreshed.expiresIn});
    });
}

void RefreshTokenInterceptor::saveToken(RefreshId id, const TokenData& stored, const TokenData& token) {
    if (!writeForSignIn(id, stored, token, {})) return;
    openWebSession(id, token);
}

bool RefreshTokenInterceptor::writeForSignIn(RefreshId id, const TokenData& signIn, const std::optional<TokenData>& token,
                                             const std::function<void()>& alongside) {
    const auto epoch = epochOf(id);
    if (!epoch) return false;
    // Made under this process's epoch (a logout here either waits for the write, then clears it,
    // or finds the epoch ended), and under the keychain's lock against the stored sign-in, which
    // the other program's logout or sign-in may have replaced meanwhile.
    std::optional<reactive::Result<reactive::Unit, KeychainAccessorError>> written;
    const bool current =
        epoch_->whileCurrent(*epoch, [&] { written = tokenKeychainAccessor_.saveWhileSignedIn(signIn, token, alongside); });
    if (!current || !written) {
        finish(id, Outcome::failed);
        return false;
    }
    if (written->isSuccess()) return true;
    if (written->error().kind() == KeychainAccessorError::Kind::signInChanged) {
        NetworkKit::logger().info("token refresh ended: the stored sign-in changed hands");
        finish(id, Outcome::failed);
    } else {
        // A token the store refuses to keep leaves no session to go on with.
        finish(id, token ? Outcome::expiredSession : Outcome::failed);
    }
    return false;
}

void RefreshTokenInterceptor::openWebSession(RefreshId id, const TokenData& token) {
    std::optional<http::Request> request;
    try {
        request.emplace(Route::tokenToSession(TokenToSessionForm{token.accessToken}).asURLRequest());
    } catch (const std::exception&) {
        return finish(id, Outcome::failed);
    }
    // Its cookie is stored below, with the same check as the token.
    request->storesCookies = false;
    {
        std::lock_guard lock(mutex_);
        if (!isRefreshing_ || refresh_ != id) return;
        ownTokenToSession_ = *request;
    }
    std::weak_ptr<RefreshTokenInterceptor> weak = weak_from_this();
    send(id, std::move(*request), [weak, id, token](http::DataResponse answer) {
        auto self = weak.lock();
        if (!self) return;
        if (answer.error && foundNoAnswer(*answer.error)) return self->finish(id, Outcome::unanswered);
        if (answer.error || !answer.response) return self->finish(id, Outcome::failed);
        std::shared_ptr<http::CookieStore> cookies;
        {
            std::lock_guard lock(self->mutex_);
            if (auto session = self->session_.lock()) cookies = session->configuration().cookieStore;
        }
        const auto& response = *answer.response;
        if (!self->writeForSignIn(id, token, std::nullopt, [&] {
                if (cookies) cookies->storeCookies(response.headers, response.url);
            })) {
            return;
        }
        self->finish(id, Outcome::refreshed, token);
    });
}

void RefreshTokenInterceptor::send(RefreshId id, http::Request request, std::function<void(http::DataResponse)> done) {
    std::shared_ptr<http::Session> session;
    {
        std::lock_guard lock(mutex_);
        session = session_.lock();
    }
    if (!session) return finish(id, Outcome::failed);
    auto task = session->dataTask(std::move(request), http::Validation::standard(), deliveryQueue_, std::move(done));
    {
        std::lock_guard lock(mutex_);
        // A refresh ended meanwhile sends nothing more: its call is never started.
        if (!isRefreshing_ || refresh_ != id) return;
        currentTask_ = task;
    }
    task->resume();
}

void RefreshTokenInterceptor::finish(RefreshId id, Outcome outcome, std::optional<TokenData> token) {
    // Read before the lock, as in retry().
    const SessionEpoch::Value epochNow = epoch_->current();
    std::vector<std::function<void(http::RetryDecision)>> waiting;
    std::shared_ptr<http::DataTask> task;
    SessionEpoch::Value epoch = 0;
    {
        std::lock_guard lock(mutex_);
        if (!isRefreshing_ || refresh_ != id) return;
        epoch = refreshEpoch_;
        // Ended by the change of hands, whether or not that end has been heard here yet.
        if (epoch != epochNow) outcome = Outcome::failed;
        waiting.swap(requestToRetry_);
        // Recorded before the calls hear the decision: their failures are delivered after it.
        if (outcome == Outcome::unanswered) {
            refreshUnanswered_.insert(refreshUnanswered_.end(), waitingRequests_.begin(), waitingRequests_.end());
        }
        waitingRequests_.clear();
        if (outcome == Outcome::refreshed) {
            latestTokenData_ = token;
            for (auto& request : reforgePending_) reforgeReady_.emplace_back(std::move(request), token->accessToken);
        }
        reforgePending_.clear();
        ownTokenToSession_.reset();
        task = std::move(currentTask_);
        isRefreshing_ = false;
    }
    const auto decision =
        outcome == Outcome::refreshed ? http::RetryDecision::retry : http::RetryDecision::doNotRetry;
    for (auto& completion : waiting) completion(decision);
    if (outcome == Outcome::expiredSession) {
        // Only while the session still belongs to the student whose refresh was refused.
        dispatch::DispatchQueue::main().async([sessionEpoch = epoch_, epoch] {
            if (sessionEpoch->current() != epoch) return;
            foundation::NotificationCenter::defaultCenter().post(unauthorizedErrorNotification());
        });
    }
}

}  // namespace kestrova
