#pragma once
// The keychain: generic-password items identified by service, account and access group,
// shared by the programs of one user. Items live in one file in the keychain folder under
// KESTROVA_HOME (folder 0700, file 0600), outside the project tree. Every change takes an
// exclusive lock on the folder's lock file, rereads the file, and replaces it atomically, so
// two programs writing at once neither lose nor tear an item.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/security/KeychainStatus.h"

namespace security {

// When the item may be read; kept as given at creation, never changed by an update.
enum class Accessibility { afterFirstUnlock, whenUnlocked, always };

struct KeychainItem {
    std::string service;
    std::string account;
    std::string accessGroup;
    foundation::Data data;
    Accessibility accessibility = Accessibility::afterFirstUnlock;
    bool operator==(const KeychainItem&) const = default;
};

// Which items a call concerns: every given attribute must be equal; absent ones match anything.
struct KeychainQuery {
    std::optional<std::string> service;
    std::optional<std::string> account;
    std::optional<std::string> accessGroup;
};

template <class T>
struct KeychainResult {
    KeychainStatus status = KeychainStatus::success;
    std::optional<T> value;
    bool ok() const { return status == KeychainStatus::success; }
};

class Keychain {
public:
    // Items added without an access group go into `defaultAccessGroup`, as the platform puts
    // them into the program's first group. The folder defaults to foundation::keychainDirectory().
    explicit Keychain(std::string defaultAccessGroup, std::filesystem::path directory = {});

    // Fails with duplicateItem when an item with the same service, account and group exists;
    // param when service or account is missing.
    KeychainStatus add(const KeychainQuery& identity, const foundation::Data& data,
                       Accessibility accessibility = Accessibility::afterFirstUnlock);
    // Under one lock: replaces the data of every item matching `identity` (its access group
    // may be left open) or, when none matches, adds one as `add` would. Two programs saving
    // the same item for the first time at once both succeed, the later one's data winning.
    KeychainStatus addOrUpdate(const KeychainQuery& identity, const foundation::Data& data,
                               Accessibility accessibility = Accessibility::afterFirstUnlock);
    // Replaces the data of every matching item; itemNotFound when none matches.
    KeychainStatus update(const KeychainQuery& query, const foundation::Data& data);
    // The first matching item (in creation order); itemNotFound when none.
    KeychainResult<KeychainItem> copyMatching(const KeychainQuery& query) const;
    // success or itemNotFound, without reading the data.
    KeychainStatus exists(const KeychainQuery& query) const;
    // Deletes every matching item; itemNotFound when none matched.
    KeychainStatus deleteMatching(const KeychainQuery& query);
    // Deletes exactly the item of that service, account and group, leaving items that share
    // only some of them; itemNotFound when it does not exist.
    KeychainStatus deleteItem(const std::string& service, const std::string& account, const std::string& accessGroup);
    // One step under the store's lock, the lock every change above takes in every program: `step`
    // reads the items as they are now and may change them; what it changed replaces the store when
    // it answers success, and nothing is written otherwise. What else it writes meanwhile (another
    // store's file) lands while no program changes the keychain. It must not call this keychain.
    KeychainStatus transact(const std::function<KeychainStatus(std::vector<KeychainItem>&)>& step);

    const std::filesystem::path& storeFile() const { return file_; }
    const std::string& defaultAccessGroup() const { return defaultAccessGroup_; }

private:
    std::string defaultAccessGroup_;
    std::filesystem::path directory_;
    std::filesystem::path file_;
};

}  // namespace security
