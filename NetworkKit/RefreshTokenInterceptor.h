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
// - A refresh writes for the sign-in it read, which the other program may replace (its logout, or
//   another student signing in there): its token, then its web session's cookie, are each checked
//   against the stored sign-in and written in one step under the keychain's lock, which both
//   programs' saves and clears take. Found replaced or gone, the refresh writes nothing more and
//   fails its waiting requests with their 401, posting nothing: the student now signed in is not
//   signed out for a refresh that was not hers.
// - A refresh belongs to the session epoch it started in (`SessionEpoch`). When that epoch ends
//   (a logout, another sign-in), the refresh ends at once: its network call is cancelled and the
//   requests waiting for it fail with their 401. Whatever of it still arrives afterwards is
//   dropped: it saves no token (the save is made under the epoch, so it never lands after the
//   logout's clear), opens no web session and posts nothing.
// - Every request notes the epoch it left in. One refused with 401 after its epoch ended (its
//   student logged out, maybe another signed in) is not sent again and starts no refresh: it fails
//   with its 401, so it never acts for the next student nor signs out the one who is not there.
// - A call answered 404 with the error "account not found" was made under the session of an
//   account that is gone (deleted, maybe by a try of its deletion whose answer was lost): it is not
//   sent again, and "account_not_found_Error" is posted on the main queue while the session is still
//   the one the call left in, whichever service made the call, so that the app ends the session.
//   An answer that lands after the session changed hands posts nothing.
// - State is guarded by one mutex, never held while calling out.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "NetworkKit/SessionEpoch.h"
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
                                      public SessionEpoch::Listener,
                                      public std::enable_shared_from_this<RefreshTokenInterceptor> {
public:
    static constexpr const char* tokenPath = "/oauth2/v1/token";
    static constexpr const char* tokenToSessionPath = "/api/mobile/v3/token_to_session";
    static constexpr const char* refreshGrantType = "refresh_token";

    // `deliveryQueue`: where the refresh's own calls deliver (the main queue in the programs).
    // `epoch`: whose ends end the running refresh; the process's when absent. Make the interceptor
    // with std::make_shared and call `listen()` once for them to reach it.
    explicit RefreshTokenInterceptor(KeychainClient tokenKeychainAccessor,
                                     dispatch::DispatchQueue deliveryQueue = dispatch::DispatchQueue::main(),
                                     std::shared_ptr<SessionEpoch> epoch = nullptr);

    // Hears the ends of its epoch from now on.
    void listen();

    // The session whose requests this adapts and retries, and that sends the refresh's calls.
    void attach(std::weak_ptr<http::Session> session);

    void adapt(const http::Request& request, http::Session& session,
               std::function<void(AdaptResult)> completion) override;
    void retry(const http::RetryContext& context, http::Session& session,
               std::function<void(http::RetryDecision)> completion) override;

    // The session changed hands: the running refresh, if any, ends without writing anything and
    // its waiting requests fail.
    void sessionEpochEnded() override;

    bool isRefreshing() const;
    // Whether `request`, refused 401, was not sent again because its refresh found no answer (a
    // cut, a time-out, a server fault of a refresh call): asked once, as its failure is delivered.
    bool takeRefreshUnanswered(const http::Request& request);
    // The token the last successful refresh saved.
    std::optional<TokenData> latestTokenData() const;

private:
    // `unanswered`: a call of the refresh found no answer; it fails as `failed` does.
    enum class Outcome { refreshed, expiredSession, failed, unanswered };
    // Which refresh a step belongs to: a step of one that has ended does nothing.
    using RefreshId = std::uint64_t;

    void startRefresh(RefreshId id);
    void requestToken(RefreshId id, const TokenData& stored);
    void saveToken(RefreshId id, const TokenData& stored, const TokenData& token);
    // Writes for the sign-in `signIn` as one step (see KeychainClient::saveWhileSignedIn), while the
    // refresh `id` runs; false, with the refresh finished, when nothing was written.
    bool writeForSignIn(RefreshId id, const TokenData& signIn, const std::optional<TokenData>& token,
                        const std::function<void()>& alongside);
    void openWebSession(RefreshId id, const TokenData& token);
    void send(RefreshId id, http::Request request, std::function<void(http::DataResponse)> done);
    void finish(RefreshId id, Outcome outcome, std::optional<TokenData> token = std::nullopt);
    void keep(RefreshId id, reactive::AnyCancellable cancellable);
    // The epoch of the refresh `id` while it runs; none once it has ended.
    std::optional<SessionEpoch::Value> epochOf(RefreshId id) const;
    // Posts "account_not_found_Error" for `request`'s epoch, while it is the current one.
    void tellAccountNotFound(const http::Request& request);

    const KeychainClient tokenKeychainAccessor_;
    const dispatch::DispatchQueue deliveryQueue_;
    const std::shared_ptr<SessionEpoch> epoch_;

    mutable std::mutex mutex_;
    std::weak_ptr<http::Session> session_;
    std::vector<std::function<void(http::RetryDecision)>> requestToRetry_;
    // The requests of `requestToRetry_`, and those whose refresh found no answer, until their
    // failure is delivered (a few at most: only the calls one refresh held).
    std::vector<http::Request> waitingRequests_;
    std::vector<http::Request> refreshUnanswered_;
    bool isRefreshing_ = false;
    RefreshId refresh_ = 0;                               // the running refresh, or the last one
    SessionEpoch::Value refreshEpoch_ = 0;                // the epoch it started in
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
// "account_not_found_Error": posted when a call of the current session finds its account gone.
const std::string& accountNotFoundNotification();

}  // namespace kestrova
