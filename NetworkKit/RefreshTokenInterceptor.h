#pragma once
// The session's interceptor: a request refused with 401 waits for one token refresh shared by
// every request refused meanwhile (read the stored token, refresh it at the account service,
// save it, reopen the web session), then is sent again. A refresh that the account service
// refuses, or that the token store cannot serve, posts "unauthorized_Error" on the main queue.
//
// Choices made here:
// - A request is refreshed for at most once: refused again after its retry, it fails with that
//   401, so an endpoint that always answers 401 cannot loop.
// - The refresh's own calls are recognised as such: its token-to-session call is never held
//   behind the refresh that sent it, nor rewritten.
// - Only a token-to-session call that waited for a refresh is rewritten when sent again, with
//   that refresh's new access token; a failed refresh leaves nothing to rewrite.
// - A failed transport (no connection, time-out) or a server fault during the refresh fails the
//   waiting requests without the notification: an offline student is not signed out.
// - State is guarded by one mutex, never held while calling out.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clients/KeychainClient/KeychainClient.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/http/DataTask.h"
#include "platform/http/RequestInterceptor.h"
#include "platform/reactive/Cancellable.h"

namespace http {
class Session;
}

namespace kestrova {

class RefreshTokenInterceptor final : public http::RequestInterceptor,
                                      public std::enable_shared_from_this<RefreshTokenInterceptor> {
public:
    static constexpr const char* tokenPath = "/oauth2/v1/token";
    static constexpr const char* tokenToSessionPath = "/api/mobile/v3/token_to_session";
    static constexpr const char* refreshGrantType = "refresh_token";

    // `deliveryQueue`: where the refresh's own calls deliver (the main queue in the programs).
    explicit RefreshTokenInterceptor(KeychainClient tokenKeychainAccessor,
                                     dispatch::DispatchQueue deliveryQueue = dispatch::DispatchQueue::main());

    // The session whose requests this adapts and retries, and that sends the refresh's calls.
    void attach(std::weak_ptr<http::Session> session);

    void adapt(const http::Request& request, http::Session& session,
               std::function<void(AdaptResult)> completion) override;
    void retry(const http::RetryContext& context, http::Session& session,
               std::function<void(http::RetryDecision)> completion) override;

    bool isRefreshing() const;
    // The token the last successful refresh saved.
    std::optional<TokenData> latestTokenData() const;

private:
    enum class Outcome { refreshed, expiredSession, failed };

    void startRefresh();
    void requestToken(const TokenData& stored);
    void saveToken(const TokenData& token);
    void openWebSession(const TokenData& token);
    void send(http::Request request, std::function<void(http::DataResponse)> done);
    void finish(Outcome outcome, std::optional<TokenData> token = std::nullopt);
    void keep(reactive::AnyCancellable cancellable);

    const KeychainClient tokenKeychainAccessor_;
    const dispatch::DispatchQueue deliveryQueue_;

    mutable std::mutex mutex_;
    std::weak_ptr<http::Session> session_;
    std::vector<std::function<void(http::RetryDecision)>> requestToRetry_;
    bool isRefreshing_ = false;
    std::vector<reactive::AnyCancellable> cancellables_;  // the running refresh's store calls
    std::shared_ptr<http::DataTask> currentTask_;          // the running refresh's network call
    std::optional<TokenData> latestTokenData_;
    std::optional<http::Request> ownTokenToSession_;
    // Token-to-session calls waiting for the running refresh, and those to rewrite on their
    // next send with the access token of the refresh they waited for.
    std::vector<http::Request> reforgePending_;
    std::vector<std::pair<http::Request, std::string>> reforgeReady_;
};

// "unauthorized_Error": posted when a refresh finds the session expired.
const std::string& unauthorizedErrorNotification();

}  // namespace kestrova
