#pragma once
// The store of the OAuth token: one generic-password item of the keychain, shared by the app
// and the share extension through the keychain access group.
#include <functional>
#include <optional>
#include <string_view>

#include "clients/KeychainClient/KeychainAccessorError.h"
#include "clients/KeychainClient/TokenData.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Result.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

struct KeychainClient {
    // Which environment's item, and whether the shared access group is named in the queries.
    class Configuration {
    public:
        enum class Kind { staging, production };
        static Configuration staging(bool enableAccessGroup) { return Configuration(Kind::staging, enableAccessGroup); }
        static Configuration production() { return Configuration(Kind::production, true); }

        Kind kind() const { return kind_; }
        bool enableAccessGroup() const { return enableAccessGroup_; }
        std::string_view accountName() const {
            return kind_ == Kind::staging ? "com.kestrova.vendor.token.staging" : "com.kestrova.vendor.token.production";
        }
        bool usesAccessGroup() const { return kind_ == Kind::production || enableAccessGroup_; }
        bool operator==(const Configuration&) const = default;

    private:
        Configuration(Kind kind, bool enableAccessGroup) : kind_(kind), enableAccessGroup_(enableAccessGroup) {}
        Kind kind_;
        bool enableAccessGroup_;
    };

    using Failure = KeychainAccessorError;

    // Work runs on the subscribing thread at each subscription; one empty value, or one error.
    std::function<reactive::AnyPublisher<reactive::Unit, Failure>(const TokenData&)> save;
    std::function<reactive::AnyPublisher<TokenData, Failure>()> getToken;
    // Synchronous: the item is gone when it returns. A missing item is no error.
    std::function<reactive::Result<reactive::Unit, Failure>()> clearToken;
    // Synchronous, for a write made on a sign-in's behalf without the student asking (a token
    // refresh, possibly in the other program): one step under the lock that every save and clear
    // of both programs takes. Only while the stored token is still of `signIn`'s sign-in (the same
    // refresh token), it saves `token` when one is given and runs `alongside` (what is written with
    // it, such as the web session's cookies). Otherwise (a logout, another sign-in meanwhile) it
    // fails with signInChanged and writes nothing.
    std::function<reactive::Result<reactive::Unit, Failure>(
        const TokenData& signIn, const std::optional<TokenData>& token, const std::function<void()>& alongside)>
        saveWhileSignedIn;

    static constexpr std::string_view service = "com.kestrova.access.token";
    // The team identifier that begins it is the signing identity's; both programs are entitled to it.
    static constexpr std::string_view accessGroup = "K7RQ4M2XPD.com.kestrova.application.keychain";

    // Over the keychain item of that configuration.
    static KeychainClient live(Configuration configuration);
    // In memory, starting with initToken. With shouldFail, every save fails with
    // serializationFailed and stores nothing; reading and clearing still work.
    static KeychainClient mock(bool shouldFail, std::optional<TokenData> initToken);
};

}  // namespace kestrova
