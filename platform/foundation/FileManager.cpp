/*
 * Does its file work through POSIX calls and std::filesystem, keeping no state between calls.
 * Where a system call fails while removing, reading, listing attributes or marking, errno and the
 * path travel out in a FileError. The two yes-or-no questions answer false instead and
 * containerURL answers nullopt, so their callers cannot learn the cause.
 */
#include "platform/foundation/FileManager.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/Paths.h"

namespace foundation {
namespace fs = std::filesystem;

namespace {

constexpr const char* kBackupAttribute = "user.kestrova.excluded-from-backup";

Date dateOf(const struct timespec& ts) {
    // 10 s and 500000000 ns give 10.5; for present-day times a double resolves about a quarter of
    // a microsecond, so the last nanosecond digits are lost.
    return Date::fromTimeIntervalSince1970(static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9);
}

}  // namespace

FileError::FileError(int errorNumber, const std::string& operation, const fs::path& path)
    : std::system_error(errorNumber, std::generic_category(), operation + " " + path.string()), path_(path) {}

FileManager& FileManager::defaultManager() {
    static FileManager manager;
    return manager;
}

std::optional<fs::path> FileManager::containerURL(std::string_view groupIdentifier) const {
    if (groupIdentifier.empty() || groupIdentifier.find('/') != std::string_view::npos || groupIdentifier == "." ||
        groupIdentifier == "..")
        return std::nullopt;
    try {
        return appGroupDirectory(groupIdentifier);
    } catch (const fs::filesystem_error&) {
        return std::nullopt;
    }
}

bool FileManager::fileExists(const fs::path& path) const {
    struct stat st {};
    // stat follows symbolic links, so a link whose target is gone counts as not existing.
    return ::stat(path.c_str(), &st) == 0;
}

void FileManager::removeItem(const fs::path& path) const {
    struct stat st {};
    // remove_all reports no error for a missing path, so this check is what makes that case throw.
    // lstat looks at the link itself, which lets a dangling link be removed.
    if (::lstat(path.c_str(), &st) != 0) throw FileError(errno, "remove", path);
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) throw FileError(ec.value(), "remove", path);
}

Data FileManager::contents(const fs::path& path) const {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError(errno, "read", path);
    struct stat st {};
    // Opening a directory read-only succeeds, so it has to be turned away here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw FileError(EISDIR, "read", path);
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            throw FileError(error, "read", path);
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return Data(std::move(bytes));
}

void FileManager::writeAtomically(const fs::path& path, const Data& bytes) const {
    writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

FileAttributes FileManager::attributesOfItem(const fs::path& path) const {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) throw FileError(errno, "attributes of", path);
    FileAttributes attributes;
    attributes.insert_or_assign(std::string(FileAttributeKey::modificationDate), PropertyList(dateOf(st.st_mtim)));
    attributes.insert_or_assign(std::string(FileAttributeKey::creationDate), PropertyList(dateOf(st.st_ctim)));
    attributes.insert_or_assign(std::string(FileAttributeKey::size), PropertyList(static_cast<std::int64_t>(st.st_size)));
    // The mask drops the file-type bits: mode 0100644 is stored as 0644, which is 420 in decimal.
    attributes.insert_or_assign(std::string(FileAttributeKey::posixPermissions),
                                PropertyList(static_cast<std::int64_t>(st.st_mode & 07777)));
    const char* type = S_ISREG(st.st_mode) ? "regular"
                       : S_ISDIR(st.st_mode) ? "directory"
                       : S_ISLNK(st.st_mode) ? "symbolicLink"
                                             : "other";
    attributes.insert_or_assign(std::string(FileAttributeKey::type), PropertyList(type));
    return attributes;
}

void FileManager::setExcludedFromBackup(const fs::path& path, bool excluded) const {
    if (excluded) {
        // Flags of 0 create the attribute or replace it, so marking twice succeeds.
        if (::setxattr(path.c_str(), kBackupAttribute, "1", 1, 0) != 0) throw FileError(errno, "mark", path);
    } else if (::removexattr(path.c_str(), kBackupAttribute) != 0 && errno != ENODATA) {
        // ENODATA means there was no mark to remove, which counts as success.
        throw FileError(errno, "unmark", path);
    }
}

bool FileManager::isExcludedFromBackup(const fs::path& path) const {
    char value[2];
    // Any value of one or two bytes counts as marked; a missing attribute or file returns -1 and
    // so reads as not excluded.
    return ::getxattr(path.c_str(), kBackupAttribute, value, sizeof value) > 0;
}

}  // namespace foundation
