/*
 * Builds file clients as sets of closures over one folder, and derives a file's age from the
 * attributes closure. In the folder-backed client each closure hands its work to attempt, so a
 * refused name or a file system exception arrives as the publisher's failure at subscription, not
 * as a throw at the call. The live client settles once between the folder-backed and the disabled
 * form.
 */
#include "clients/FileClient/FileClient.h"

#include <cerrno>

#include "clients/Configuration/Constant.h"
#include "platform/foundation/Calendar.h"

namespace kestrova {
namespace fs = std::filesystem;
using foundation::FileManager;
using reactive::Unit;

namespace {

// A name must stay one component inside the folder: "a/b", "..", or an absolute path (which
// would replace the folder altogether) fail with EINVAL instead of reaching another file.
fs::path fileIn(const fs::path& directory, const std::string& fileName) {
    // A null byte is refused too, because system calls read a path only up to its first null:
    // "a\0b" would reach the file "a".
    if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos ||
        fileName.find('\0') != std::string::npos)
        throw foundation::FileError(EINVAL, "name a file", fileName);
    return directory / fileName;
}

}  // namespace

FileClient FileClient::inDirectory(fs::path directory) {
    return FileClient{
        .delete_ = [directory](const std::string& fileName) {
            // Folder and name are captured by value, since the work runs at subscription, when the
            // caller's string may be gone. The name is checked inside the work so that its
            // exception is caught by attempt.
            return attempt<Unit>([directory, fileName] {
                FileManager::defaultManager().removeItem(fileIn(directory, fileName));
                return reactive::unit;
            });
        },
        .load = [directory](const std::string& fileName) {
            return attempt<foundation::Data>(
                [directory, fileName] { return FileManager::defaultManager().contents(fileIn(directory, fileName)); });
        },
        .save = [directory](const std::string& fileName, const foundation::Data& bytes) {
            return attempt<Unit>([directory, fileName, bytes] {
                const fs::path path = fileIn(directory, fileName);
                auto& files = FileManager::defaultManager();
                files.writeAtomically(path, bytes);
                // Marked after the write: the rename gives the file a new inode, which would lose
                // a mark set before. Failing to mark never fails the save.
                try {
                    // Only a FileError is swallowed; another exception would go on to attempt and
                    // be published as a failure, with the bytes already written.
                    files.setExcludedFromBackup(path, true);
                } catch (const foundation::FileError&) {
                }
                return reactive::unit;
            });
        },
        .attributes = [directory](const std::string& fileName) {
            return attempt<foundation::FileAttributes>([directory, fileName] {
                return FileManager::defaultManager().attributesOfItem(fileIn(directory, fileName));
            });
        },
    };
}

FileClient FileClient::disabled() {
    return FileClient{
        .delete_ = [](const std::string&) { return Publisher<Unit>(reactive::Fail<Unit, Error>(Error())); },
        .load = [](const std::string&) {
            return Publisher<foundation::Data>(reactive::Fail<foundation::Data, Error>(Error()));
        },
        .save = [](const std::string&, const foundation::Data&) {
            return Publisher<Unit>(reactive::Fail<Unit, Error>(Error()));
        },
        .attributes = [](const std::string&) {
            foundation::FileAttributes attributes;
            // The attributes succeed here while load fails, so numberOfDaySinceLastUpdate gives
            // the days since 1970, a very old file, and not unknownAge.
            attributes.insert_or_assign(std::string(foundation::FileAttributeKey::modificationDate),
                                        foundation::PropertyList(foundation::Date::fromTimeIntervalSince1970(0)));
            return reactive::Just<foundation::FileAttributes>(attributes).setFailureType<Error>();
        },
    };
}

FileClient FileClient::live() {
    // The choice is made at the first call and kept: if the container is not found then, the
    // client stays disabled until the process ends.
    static const FileClient client = [] {
        auto container = FileManager::defaultManager().containerURL(Constant::appGroupIdentifier);
        return container ? inDirectory(*container) : disabled();
    }();
    return client;
}

reactive::AnyPublisher<std::int64_t, reactive::Never> FileClient::numberOfDaySinceLastUpdate(
    const std::string& fileName) const {
    // The two fallbacks differ: a failed read becomes unknownAge through replaceError, while a
    // nullopt from compactMap is no failure and publishes no value.
    return attributes(fileName)
        .compactMap([](const foundation::FileAttributes& attributes) -> std::optional<std::int64_t> {
            auto it = attributes.find(foundation::FileAttributeKey::modificationDate);
            if (it == attributes.end() || !it->second.is<foundation::Date>()) return std::nullopt;
            // Only the day component is asked for, so hours left over are dropped: a file modified
            // 30 hours ago gives 1.
            const auto difference = foundation::Calendar::current().dateComponents(
                {foundation::CalendarComponent::day}, *it->second.get<foundation::Date>(), foundation::Date::now());
            if (!difference.day) return std::nullopt;
            return *difference.day;
        })
        .replaceError(unknownAge);
}

}  // namespace kestrova
