#pragma once
// Persistent property-list entries per suite, shared by every process that opens the same suite:
// a write is seen by any other process's next read, and a read-and-remove is atomic.
// Backed by an SQLite database in WAL mode (one row per entry), so concurrent writers lose nothing
// and a process killed mid-write leaves the previous value. A store that cannot be read is reported
// on standard error, moved aside and replaced by an empty one, never a crash.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/PropertyList.h"

namespace foundation {

class UserDefaults {
public:
    // The suite of that name: an app group's suite ("group.…") lives in the group's folder,
    // any other under KESTROVA_HOME/preferences. Nothing when the store cannot be opened.
    // One instance per store file and process.
    static std::shared_ptr<UserDefaults> suite(std::string_view suiteName);
    // The program's own defaults: a suite named by the main bundle's identifier.
    static std::shared_ptr<UserDefaults> standard();
    // The store at an explicit file (tests, tools).
    static std::shared_ptr<UserDefaults> atPath(const std::filesystem::path& file);
    // A private store that lives as long as the instance and is seen by no other process.
    static std::shared_ptr<UserDefaults> inMemory();

    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    std::optional<PropertyList> object(std::string_view key) const;
    void set(const PropertyList& value, std::string_view key);
    void removeObject(std::string_view key);
    // Reads and removes the entry in one transaction: of two processes taking the same key,
    // exactly one gets the value.
    std::optional<PropertyList> takeObject(std::string_view key);
    PropertyListDictionary dictionaryRepresentation() const;

    // Typed lookups, answering as the platform's do for a value of another kind:
    // a flag from a flag, a non-zero number or the texts "YES"/"true"/"1" (any case);
    // an integer from a number (truncated) or a text that starts with one; a text from
    // a text or a number; the rest only from their own kind.
    bool boolValue(std::string_view key) const;
    std::int64_t integer(std::string_view key) const;
    double doubleValue(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<Data> data(std::string_view key) const;
    std::optional<PropertyListArray> array(std::string_view key) const;
    std::optional<PropertyListDictionary> dictionary(std::string_view key) const;

    const std::filesystem::path& storePath() const;

    struct Impl;

private:
    explicit UserDefaults(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace foundation
