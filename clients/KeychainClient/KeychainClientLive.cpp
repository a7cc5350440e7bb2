/*
 * Keeps the encoded token in the keychain and builds the client whose function members read, write
 * and clear it. Each member is a closure over one configuration that forwards to a helper here;
 * the helpers open the keychain anew per call and turn statuses and coding exceptions into
 * KeychainAccessorError values. Saving and reading return publishers that do their work on
 * subscription, while clearing and the conditional write run at once and return a Result. The
 * conditional write compares and replaces inside a single transact call.
 */
#include <algorithm>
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

// Saving, reading and the conditional write all build their query here, so they address the same
// item. Service and account are filled in every case, which lets writeWhileSignedIn dereference
// them without a check.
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
        // Encoding comes before the keychain is opened, so a token that cannot be encoded leaves
        // the stored one as it was.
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
    // Tested before the general mapping, so that callers can tell "nothing stored" from a keychain
    // that failed.
    if (result.status == KeychainStatus::itemNotFound) return fail<TokenData>(Failure::noData());
    if (result.status != KeychainStatus::success) return fail<TokenData>(keychainAccessorError(result.status));
    // A success that carries no item is reported like unreadable data, not as noData.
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
    // A missing item counts as success because the wanted state is already reached: clearing twice
    // in a row succeeds both times.
    if (status == KeychainStatus::success || status == KeychainStatus::itemNotFound) {
        return reactive::Result<reactive::Unit, Failure>::success(reactive::unit);
    }
    return reactive::Result<reactive::Unit, Failure>::failure(keychainAccessorError(status));
}

// Acts only while the stored refresh token equals signIn's. With "r1" in signIn, a stored "r1" is
// replaced by token and alongside runs; a stored "r2" is left alone and the answer is
// signInChanged. Without a token nothing is written, but the comparison and alongside still take
// place.
reactive::Result<reactive::Unit, Failure> writeWhileSignedIn(const KeychainClient::Configuration& configuration,
                                                             const TokenData& signIn,
                                                             const std::optional<TokenData>& token,
                                                             const std::function<void()>& alongside) {
    using Answer = reactive::Result<reactive::Unit, Failure>;
    std::optional<foundation::Data> data;
    if (token) {
        try {
            data = coding::JSONEncoder().encode(*token);
        } catch (const std::exception&) {
            return Answer::failure(Failure::serializationFailed());
        }
    }
    const auto query = itemQuery(configuration);
    // Starts as true and is cleared only once an item was found, decoded and matched, so a
    // missing, unreadable or different token all end as signInChanged.
    bool changedHands = true;
    const KeychainStatus status = openKeychain().transact([&](std::vector<security::KeychainItem>& items) {
        const auto matches = [&](const security::KeychainItem& item) {
            return item.service == *query.service && item.account == *query.account &&
                   (!query.accessGroup || item.accessGroup == *query.accessGroup);
        };
        // The item getToken reads: the first one that matches.
        const auto stored = std::find_if(items.begin(), items.end(), matches);
        // The callback can return only a KeychainStatus, so a refusal leaves with success and
        // untouched items, and changedHands carries the reason out.
        if (stored == items.end()) return KeychainStatus::success;
        try {
            if (coding::JSONDecoder().decode<TokenData>(stored->data).refreshToken != signIn.refreshToken) {
                return KeychainStatus::success;
            }
        } catch (const std::exception&) {
            return KeychainStatus::success;
        }
        changedHands = false;
        if (data) {
            // Without a group in the query several items can match; updating them all leaves none
            // holding the old token.
            for (auto& item : items) {
                if (matches(item)) item.data = *data;
            }
        }
        // Called inside the transaction, after the match is confirmed, so the caller's own change
        // is tied to the same sign-in.
        if (alongside) alongside();
        return KeychainStatus::success;
    });
    // Must precede the changedHands test: if the transaction failed before the callback ran, the
    // flag is still true and would be misreported as a changed sign-in.
    if (status != KeychainStatus::success) return Answer::failure(keychainAccessorError(status));
    if (changedHands) return Answer::failure(Failure::signInChanged());
    return Answer::success(reactive::unit);
}

}  // namespace

KeychainAccessorError keychainAccessorError(security::KeychainStatus status) {
    if (auto message = security::errorMessage(status)) return KeychainAccessorError::unhandledError(*message);
    return KeychainAccessorError::unknown();
}

KeychainClient KeychainClient::live(Configuration configuration) {
    KeychainClient client;
    // Configuration and token are captured by value because the publisher may be subscribed to
    // after the caller's arguments are gone.
    client.save = [configuration](const TokenData& token) {
        return reactive::AnyPublisher<reactive::Unit, Failure>(
            reactive::Deferred([configuration, token] { return saveItem(configuration, token); }));
    };
    client.getToken = [configuration] {
        return reactive::AnyPublisher<TokenData, Failure>(
            reactive::Deferred([configuration] { return readItem(configuration); }));
    };
    client.clearToken = [configuration] { return deleteItem(configuration); };
    client.saveWhileSignedIn = [configuration](const TokenData& signIn, const std::optional<TokenData>& token,
                                               const std::function<void()>& alongside) {
        return writeWhileSignedIn(configuration, signIn, token, alongside);
    };
    return client;
}

}  // namespace kestrova
