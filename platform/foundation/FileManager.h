#pragma once
// File-system access the clients need: app-group containers, whole-file reads, atomic writes,
// attributes and the backup marking. Failures throw FileError with the system's error code.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/foundation/Data.h"
#include "platform/foundation/PropertyList.h"

namespace foundation {

// Keys of the attribute dictionary.
namespace FileAttributeKey {
inline constexpr std::string_view modificationDate = "modificationDate";  // Date
inline constexpr std::string_view creationDate = "creationDate";          // Date (status change on Linux)
inline constexpr std::string_view size = "size";                          // integer, bytes
inline constexpr std::string_view type = "type";                          // "regular", "directory", "symbolicLink", "other"
inline constexpr std::string_view posixPermissions = "posixPermissions";  // integer
}  // namespace FileAttributeKey

using FileAttributes = PropertyListDictionary;

class FileError : public std::system_error {
public:
    FileError(int errorNumber, const std::string& operation, const std::filesystem::path& path);
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class FileManager {
public:
    static FileManager& defaultManager();

    // The shared folder of an app group under KESTROVA_HOME, created on demand; nothing when the
    // identifier is empty or cannot name a folder, or the folder cannot be created.
    std::optional<std::filesystem::path> containerURL(std::string_view groupIdentifier) const;

    bool fileExists(const std::filesystem::path& path) const;
    // Removes a file, or a folder with its contents.
    void removeItem(const std::filesystem::path& path) const;
    Data contents(const std::filesystem::path& path) const;
    // Writes to a temporary file in the same folder, then renames it over the target, so a reader in
    // another process sees either the old or the new whole content, and a crash leaves the old one.
    void writeAtomically(const std::filesystem::path& path, const Data& bytes) const;
    FileAttributes attributesOfItem(const std::filesystem::path& path) const;
    // Marks the file to be left out of backups (an extended attribute); throws when it cannot.
    void setExcludedFromBackup(const std::filesystem::path& path, bool excluded) const;
    bool isExcludedFromBackup(const std::filesystem::path& path) const;
};

}  // namespace foundation
