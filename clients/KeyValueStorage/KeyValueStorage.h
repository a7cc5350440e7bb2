#pragma once
// Typed access to the user defaults the two programs share through their app group.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clients/KeyValueStorage/KeyValueStorageKey.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/AnyPublisher.h"

namespace kestrova {

struct KeyValueStorage {
    using Key = KeyValueStorageKey;

    // Each setter writes, then publishes the key on didUpdate, on the caller's thread.
    std::function<void(const foundation::PropertyList&, Key)> setValue;
    std::function<void(bool, Key)> setBool;
    std::function<bool(Key)> getBool;
    std::function<void(std::int64_t, Key)> setInt;
    std::function<std::int64_t(Key)> getInt;
    std::function<std::optional<std::string>(Key)> getString;
    // Stored as ISO 8601 text in UTC, whole seconds ("2024-03-05T14:07:09Z").
    std::function<void(foundation::Date, Key)> setDate;
    std::function<std::optional<foundation::Date>(Key)> getDate;
    // Removes the entry of every Key case; other entries stay.
    std::function<void()> deleteAll;
    std::function<void(Key)> delete_;
    std::function<std::optional<foundation::PropertyListDictionary>(Key)> dictionnary;
    // The key of every write made through the four setters; no history.
    reactive::AnyPublisher<Key, reactive::Never> didUpdate;

    // The flag, kept in the suite, that the one-time copy of the standard defaults has run.
    static constexpr std::string_view migrationFlag = "qz_did_migrate_userdefaults";

    // A new storage over the app group's suite, after the one-time migration from the program's
    // standard defaults. When the suite cannot be opened the fault is reported on standard error
    // and the storage keeps its entries in memory for this run.
    static KeyValueStorage live();
    // A storage whose entries live in this process only (tests and previews).
    static KeyValueStorage inMemory();
    // The same over given stores (tests, tools); a missing standard store migrates nothing.
    static KeyValueStorage make(std::shared_ptr<foundation::UserDefaults> suite,
                                std::shared_ptr<foundation::UserDefaults> standard);
};

}  // namespace kestrova
