/*
 * Builds the config service as a set of closures, either over a network client or over fixed
 * results. In the live version a config call stores the answer's country code and passes on only
 * the version status; getCountryIsoCode later reads that code without touching the network. The
 * closures share one store, so a country is known only after a config call has succeeded.
 */
#include "NetworkKit/ConfigService.h"

#include <memory>
#include <mutex>

#include "NetworkKit/Network.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"

namespace kestrova {

namespace {

// Written on the response queue, read on the caller's thread: a mutex keeps the two apart.
class CountryCodeStore {
public:
    // Returns a copy made under the lock, so the caller's value is unaffected by a later set.
    std::optional<std::string> get() const {
        std::lock_guard lock(mutex_);
        return code_;
    }
    void set(std::optional<std::string> code) {
        std::lock_guard lock(mutex_);
        code_ = std::move(code);
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::string> code_;
};

}  // namespace

ConfigService ConfigService::live(const Network& network) {
    // Held by shared pointer in two closures: copies of the service see the same code, and the
    // store outlives this function. Another call to live starts with an empty store of its own.
    auto store = std::make_shared<CountryCodeStore>();
    return ConfigService{
        .getCountryIsoCode = [store] { return store->get(); },
        .config =
            [network, store](const ConfigForm& form) {
                return network.apiRequest<ConfigResponse>(Route::config(form))
                    .map([store](const ConfigResponse& answer) {
                        // Runs before the status is passed on, so whoever receives the status can
                        // already read the new code. An answer without a country clears the
                        // earlier one; a failed call skips this step and keeps it.
                        store->set(answer.geoipCountryCode);
                        return answer.versionStatus;
                    })
                    .replaceError(VersionStatus::updateToDate);
            },
        .savePushToken =
            [network](const SavePushTokenForm& form) {
                // The cause is dropped here: a refused call and a lost connection both become
                // unknown.
                return network.apiRequest(Route::savePushToken(form)).mapError([](const NetworkError&) {
                    return SavePushTokenError::unknown;
                });
            },
    };
}

ConfigService ConfigService::mock(std::optional<std::string> countryIsoCode, VersionStatus config,
                                  reactive::Result<reactive::Unit, SavePushTokenError> savePushToken) {
    return ConfigService{
        .getCountryIsoCode = [countryIsoCode] { return countryIsoCode; },
        .config = [config](const ConfigForm&) -> reactive::AnyPublisher<VersionStatus, reactive::Never> {
            return reactive::Just<VersionStatus>(config);
        },
        .savePushToken = [savePushToken](const SavePushTokenForm&)
            -> reactive::AnyPublisher<reactive::Unit, SavePushTokenError> {
            // Just cannot fail, so its failure type has to be set to match the publisher type that
            // the Fail branch returns.
            if (savePushToken.isSuccess())
                return reactive::Just<reactive::Unit>(savePushToken.value()).setFailureType<SavePushTokenError>();
            return reactive::Fail<reactive::Unit, SavePushTokenError>(savePushToken.error());
        },
    };
}

}  // namespace kestrova
