#include "NetworkKit/RefreshTokenInterceptor.h"

#include <algorithm>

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
                                                 dispatch::DispatchQueue deliveryQueue)
    : tokenKeychainAccessor_(std::move(tokenKeychainAccessor)), deliveryQueue_(std::move(deliveryQueue)) {}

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

void RefreshTokenInterceptor::adapt(const http::Request& request, http::Session&,
                                    std::function<void(AdaptResult)> completion) {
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
            return completion(std::move(reforged));
        } catch (const std::exception&) {
            // Sent as it was.
        }
    }
    completion(request);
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
    const bool unauthorized = context.error.kind() == http::Error::Kind::unacceptableStatusCode &&
                              context.error.statusCode() == 401;
    if (!unauthorized || context.retryCount > 0) return completion(http::RetryDecision::doNotRetry);

    bool start = false;
    {
        std::unique_lock lock(mutex_);
        if (ownTokenToSession_ && *ownTokenToSession_ == context.request) {
            lock.unlock();
            return completion(http::RetryDecision::doNotRetry);
        }
        if (path == tokenToSessionPath) reforgePending_.push_back(context.request);
        requestToRetry_.push_back(std::move(completion));
        if (!isRefreshing_) {
            isRefreshing_ = true;
            start = true;
        }
    }
    if (start) startRefresh();
}

void RefreshTokenInterceptor::keep(reactive::AnyCancellable cancellable) {
    std::lock_guard lock(mutex_);
    cancellables_.push_back(std::move(cancellable));
}

void RefreshTokenInterceptor::startRefresh() {
    std::vector<reactive::AnyCancellable> previous;
    {
        std::lock_guard lock(mutex_);
        previous.swap(cancellables_);
    }
    previous.clear();
    std::weak_ptr<RefreshTokenInterceptor> weak = weak_from_this();
    keep(tokenKeychainAccessor_.getToken().sink(
        [weak](reactive::Completion<KeychainAccessorError> completion) {
            if (!completion.isFailure()) return;
            if (auto self = weak.lock()) self->finish(Outcome::expiredSession);
        },
        [weak](TokenData stored) {
            if (auto self = weak.lock()) self->requestToken(stored);
        }));
}

void RefreshTokenInterceptor::requestToken(const TokenData& stored) {
    const auto environment = NetworkKit::environment();
    const ConnectRefreshTokenForm form{network_environment::connectClientId(environment),
                                       network_environment::connectClientSecret(environment), refreshGrantType,
                                       stored.refreshToken};
    std::optional<http::Request> request;
    try {
        request.emplace(Route::refreshToken(form).asURLRequest());
    } catch (const std::exception&) {
        return finish(Outcome::failed);
    }
    std::weak_ptr<RefreshTokenInterceptor> weak = weak_from_this();
    send(std::move(*request), [weak, stored](http::DataResponse answer) {
        auto self = weak.lock();
        if (!self) return;
        if (answer.error) {
            // Refused by the account service (bad grant, unknown client): the session is over.
            // Anything else (no connection, time-out, a server fault) may pass.
            const auto status = answer.error->statusCode().value_or(0);
            const bool refused =
                answer.error->kind() == http::Error::Kind::unacceptableStatusCode && status >= 400 && status < 500;
            return self->finish(refused ? Outcome::expiredSession : Outcome::failed);
        }
        if (!answer.response) return self->finish(Outcome::failed);
        ConnectRefreshTokenResponse refreshed;
        try {
            refreshed = Network::sharedDecoder().decode<ConnectRefreshTokenResponse>(answer.response->body);
        } catch (const std::exception&) {
            return self->finish(Outcome::failed);
        }
        self->saveToken(TokenData{refreshed.accessToken, stored.refreshToken, refreshed.tokenType,
                                  refreshed.expiresIn});
    });
}

void RefreshTokenInterceptor::saveToken(const TokenData& token) {
    std::weak_ptr<RefreshTokenInterceptor> weak = weak_from_this();
    keep(tokenKeychainAccessor_.save(token).sink(
        [weak](reactive::Completion<KeychainAccessorError> completion) {
            if (!completion.isFailure()) return;
            if (auto self = weak.lock()) self->finish(Outcome::expiredSession);
        },
        [weak, token](reactive::Unit) {
            if (auto self = weak.lock()) self->openWebSession(token);
        }));
}

void RefreshTokenInterceptor::openWebSession(const TokenData& token) {
    std::optional<http::Request> request;
    try {
        request.emplace(Route::tokenToSession(TokenToSessionForm{token.accessToken}).asURLRequest());
    } catch (const std::exception&) {
        return finish(Outcome::failed);
    }
    {
        std::lock_guard lock(mutex_);
        ownTokenToSession_ = *request;
    }
    std::weak_ptr<RefreshTokenInterceptor> weak = weak_from_this();
    send(std::move(*request), [weak, token](http::DataResponse answer) {
        auto self = weak.lock();
        if (!self) return;
        if (answer.error || !answer.response) return self->finish(Outcome::failed);
        self->finish(Outcome::refreshed, token);
    });
}

void RefreshTokenInterceptor::send(http::Request request, std::function<void(http::DataResponse)> done) {
    std::shared_ptr<http::Session> session;
    {
        std::lock_guard lock(mutex_);
        session = session_.lock();
    }
    if (!session) return finish(Outcome::failed);
    auto task = session->dataTask(std::move(request), http::Validation::standard(), deliveryQueue_, std::move(done));
    {
        std::lock_guard lock(mutex_);
        currentTask_ = task;
    }
    task->resume();
}

void RefreshTokenInterceptor::finish(Outcome outcome, std::optional<TokenData> token) {
    std::vector<std::function<void(http::RetryDecision)>> waiting;
    std::shared_ptr<http::DataTask> task;
    {
        std::lock_guard lock(mutex_);
        waiting.swap(requestToRetry_);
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
        dispatch::DispatchQueue::main().async(
            [] { foundation::NotificationCenter::defaultCenter().post(unauthorizedErrorNotification()); });
    }
}

}  // namespace kestrova
