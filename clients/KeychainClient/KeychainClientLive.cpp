#include <string>

#include "clients/KeychainClient/KeychainClient.h"
#include "clients/KeychainClient/KeychainStatusMapping.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/reactive/Deferred.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"
#include "platform/security/Keychain.h"

namespace kestrova {

namespace {

using Failure = KeychainAccessorError;
using security::KeychainStatus;

// Made per call so the store follows KESTROVA_HOME as it is at that moment. Items added without
// a group land in ours, the program's first group.
security::Keychain openKeychain() { return security::Keychain(std::string(KeychainClient::accessGroup)); }

security::KeychainQuery itemQuery(const KeychainClient::Configuration& configuration) {
    security::KeychainQuery query;
    query.service = std::string(KeychainClient::service);
    query.account = std::string(configuration.accountName());
    if (configuration.usesAccessGroup()) query.accessGroup = std::string(KeychainClient::accessGroup);
    return query;
}

template <class T>
reactive::AnyPublisher<T, Failure> fail(Failure error) {
    return reactive::Fail<T, Failure>(std::move(error));
}

reactive::AnyPublisher<reactive::Unit, Failure> saveItem(const KeychainClient::Configuration& configuration,
                                                     const TokenData& token) {
    foundation::Data data;
    try {
        data = coding::JSONEncoder().encode(token);
    } catch (const std::exception&) {
        return fail<reactive::Unit>(Failure::serializationFailed());
    }
    // One locked step rather than a look-up then an add: the app and the share extension
    // saving the first token at the same moment must not make one of them fail as a duplicate.
    const KeychainStatus status =
        openKeychain().addOrUpdate(itemQuery(configuration), data, security::Accessibility::afterFirstUnlock);
    if (status != KeychainStatus::success) return fail<reactive::Unit>(keychainAccessorError(status));
    return reactive::Just(reactive::unit).setFailureType<Failure>();
}

reactive::AnyPublisher<TokenData, Failure> readItem(const KeychainClient::Configuration& configuration) {
    auto result = openKeychain().copyMatching(itemQuery(configuration));
    if (result.status == KeychainStatus::itemNotFound) return fail<TokenData>(Failure::noData());
    if (result.status != KeychainStatus::success) return fail<TokenData>(keychainAccessorError(result.status));
    if (!result.value) return fail<TokenData>(Failure::deserializationFailed());
    try {
        return reactive::Just(coding::JSONDecoder().decode<TokenData>(result.value->data)).setFailureType<Failure>();
    } catch (const std::exception&) {
        return fail<TokenData>(Failure::deserializationFailed());
    }
}

// Deletes only this client's own item: service, account and group. Naming the account alone
// would also remove items of other services and groups that happen to share the account name.
reactive::Result<reactive::Unit, Failure> deleteItem(const KeychainClient::Configuration& configuration) {
    auto keychain = openKeychain();
    const auto status = keychain.deleteItem(std::string(KeychainClient::service),
                                            std::string(configuration.accountName()),
                                            std::string(KeychainClient::accessGroup));
    if (status == KeychainStatus::success || status == KeychainStatus::itemNotFound) {
        return reactive::Result<reactive::Unit, Failure>::success(reactive::unit);
    }
    return reactive::Result<reactive::Unit, Failure>::failure(keychainAccessorError(status));
}

}  // namespace

KeychainAccessorError keychainAccessorError(security::KeychainStatus status) {
    if (auto message = security::errorMessage(status)) return KeychainAccessorError::unhandledError(*message);
    return KeychainAccessorError::unknown();
}

KeychainClient KeychainClient::live(Configuration configuration) {
    KeychainClient client;
    client.save = [configuration](const TokenData& token) {
        return reactive::AnyPublisher<reactive::Unit, Failure>(
            reactive::Deferred([configuration, token] { return saveItem(configuration, token); }));
    };
    client.getToken = [configuration] {
        return reactive::AnyPublisher<TokenData, Failure>(
            reactive::Deferred([configuration] { return readItem(configuration); }));
    };
    client.clearToken = [configuration] { return deleteItem(configuration); };
    return client;
}

}  // namespace kestrova
