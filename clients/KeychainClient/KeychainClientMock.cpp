/*
 * Provides an in-memory client holding at most one token, with switchable write failures. The
 * closures share one store through a shared_ptr, so copies of the client see the same token, and a
 * mutex guards each access. Unlike the live client, saving and reading touch the store at the
 * call, not at subscription.
 */
#include <memory>
#include <mutex>

#include "clients/KeychainClient/KeychainClient.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"

namespace kestrova {

KeychainClient KeychainClient::mock(bool shouldFail, std::optional<TokenData> initToken) {
    struct Store {
        std::mutex mutex;
        std::optional<TokenData> token;
    };
    auto store = std::make_shared<Store>();
    store->token = std::move(initToken);
    KeychainClient client;
    client.save = [store, shouldFail](const TokenData& token) -> reactive::AnyPublisher<reactive::Unit, Failure> {
        // Fails before the store is touched, so the earlier token stays readable.
        if (shouldFail) return reactive::Fail<reactive::Unit, Failure>(Failure::serializationFailed());
        {
            std::lock_guard lock(store->mutex);
            store->token = token;
        }
        return reactive::Just(reactive::unit).setFailureType<Failure>();
    };
    client.getToken = [store]() -> reactive::AnyPublisher<TokenData, Failure> {
        std::lock_guard lock(store->mutex);
        if (!store->token) return reactive::Fail<TokenData, Failure>(Failure::noData());
        return reactive::Just(*store->token).setFailureType<Failure>();
    };
    client.saveWhileSignedIn = [store, shouldFail](const TokenData& signIn, const std::optional<TokenData>& token,
                                                   const std::function<void()>& alongside) {
        using Answer = reactive::Result<reactive::Unit, Failure>;
        std::lock_guard lock(store->mutex);
        // Tested ahead of shouldFail, so a changed sign-in is reported even by a failing mock.
        if (!store->token || store->token->refreshToken != signIn.refreshToken) {
            return Answer::failure(Failure::signInChanged());
        }
        // Only a write can fail; a call without a token still succeeds.
        if (token && shouldFail) return Answer::failure(Failure::serializationFailed());
        if (token) store->token = *token;
        // Runs with the mutex held, so it must not call back into this client: std::mutex is not
        // recursive.
        if (alongside) alongside();
        return Answer::success(reactive::unit);
    };
    client.clearToken = [store]() {
        std::lock_guard lock(store->mutex);
        store->token.reset();
        return reactive::Result<reactive::Unit, Failure>::success(reactive::unit);
    };
    return client;
}

}  // namespace kestrova
