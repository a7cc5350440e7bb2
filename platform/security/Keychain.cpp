/*
 * Keeps the keychain as one text file: a header line, then one tab-separated line per item. The
 * changing methods go through change, which takes the lock, rereads the file, hands the items to a
 * callback and saves them only if the callback succeeds and altered something. Lookups call load
 * without the lock and rely on save replacing the file in one step. No items are cached between
 * calls, so each call works from what was last written by any program.
 */
#include "platform/security/Keychain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <system_error>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/Paths.h"

namespace security {

namespace {

constexpr const char* kHeader = "kestrova-keychain 1";

// A tab or newline inside a name would break the line format, so texts are stored as base64.
std::string encode(const std::string& text) { return foundation::Data::fromString(text).base64EncodedString(); }

// An empty field is valid and means empty content. It is kept apart from nullopt, which marks a
// field that could not be decoded and makes load fail.
std::optional<foundation::Data> decode(const std::string& field) {
    if (field.empty()) return foundation::Data();
    return foundation::Data::fromBase64(field);
}

// A query with no attributes matches every item, so passing one to deleteMatching empties the
// store.
bool matches(const KeychainItem& item, const KeychainQuery& q) {
    return (!q.service || item.service == *q.service) && (!q.account || item.account == *q.account) &&
           (!q.accessGroup || item.accessGroup == *q.accessGroup);
}

// Every item of the store, or nothing when the file cannot be read or parsed.
std::optional<std::vector<KeychainItem>> load(const std::filesystem::path& file) {
    std::vector<KeychainItem> items;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A store that was never written counts as empty. Any other open error must not, or the
        // next change would save over items it failed to read.
        if (errno == ENOENT) return items;
        return std::nullopt;
    }
    std::string content;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    if (n < 0) return std::nullopt;
    std::istringstream in(content);
    std::string line;
    if (!std::getline(in, line)) return items;
    if (line != kHeader) return std::nullopt;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t')) f.push_back(field);
        if (f.size() != 5) return std::nullopt;
        auto service = decode(f[0]), account = decode(f[1]), group = decode(f[2]), data = decode(f[3]);
        // One bad line rejects the whole file, because skipping it would lose that item at the
        // next save. The digit is the enumerator's position, 0 for afterFirstUnlock up to 2 for
        // always, so reordering Accessibility would change the meaning of stored items.
        if (!service || !account || !group || !data || f[4].size() != 1 || f[4][0] < '0' || f[4][0] > '2') {
            return std::nullopt;
        }
        items.push_back({service->toString(), account->toString(), group->toString(), std::move(*data),
                         static_cast<Accessibility>(f[4][0] - '0')});
    }
    return items;
}

bool save(const std::filesystem::path& file, const std::vector<KeychainItem>& items) {
    std::string content = std::string(kHeader) + "\n";
    for (const auto& item : items) {
        content += encode(item.service) + "\t" + encode(item.account) + "\t" + encode(item.accessGroup) + "\t" +
                   item.data.base64EncodedString() + "\t" + std::to_string(static_cast<int>(item.accessibility)) + "\n";
    }
    try {
        foundation::writeFileAtomically(file, content);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// Runs a change under the store's lock: reread, change, replace.
template <class Change>
KeychainStatus change(const std::filesystem::path& directory, const std::filesystem::path& file, Change&& apply) {
    // Held until this function returns, so that reading, changing and saving are one step to other
    // programs. Removing leftovers belongs under it too: without the lock, a temporary file could
    // be one that another program is still writing.
    foundation::FileLock lock(directory / "keychain.lock");
    if (!lock.held()) return KeychainStatus::io;
    // The tokens a program that ended mid-write left in a temporary file go with the next change.
    foundation::removeInterruptedWrites(file);
    auto items = load(file);
    if (!items) return KeychainStatus::decode;
    // Kept for the comparison below: a successful change that leaves the items equal, such as
    // addOrUpdate with the data already stored, does not rewrite the file.
    const auto before = *items;
    const KeychainStatus status = apply(*items);
    if (status != KeychainStatus::success) return status;
    if (*items == before) return KeychainStatus::success;
    return save(file, *items) ? KeychainStatus::success : KeychainStatus::io;
}

}  // namespace

Keychain::Keychain(std::string defaultAccessGroup, std::filesystem::path directory)
    : defaultAccessGroup_(std::move(defaultAccessGroup)) {
    if (directory.empty()) {
        directory_ = foundation::keychainDirectory();
    } else {
        directory_ = std::move(directory);
        std::filesystem::create_directories(directory_);
        ::chmod(directory_.c_str(), 0700);
    }
    file_ = directory_ / "items.keychain";
}

KeychainStatus Keychain::add(const KeychainQuery& identity, const foundation::Data& data, Accessibility accessibility) {
    if (!identity.service || !identity.account) return KeychainStatus::param;
    KeychainItem item{*identity.service, *identity.account, identity.accessGroup.value_or(defaultAccessGroup_), data,
                      accessibility};
    return change(directory_, file_, [&](std::vector<KeychainItem>& items) {
        // The group is filled in by now, so the duplicate test compares all three attributes; the
        // same service and account in another group is no duplicate.
        const KeychainQuery exact{item.service, item.account, item.accessGroup};
        if (std::any_of(items.begin(), items.end(), [&](const KeychainItem& i) { return matches(i, exact); })) {
            return KeychainStatus::duplicateItem;
        }
        items.push_back(item);
        return KeychainStatus::success;
    });
}

KeychainStatus Keychain::addOrUpdate(const KeychainQuery& identity, const foundation::Data& data,
                                     Accessibility accessibility) {
    if (!identity.service || !identity.account) return KeychainStatus::param;
    return change(directory_, file_, [&](std::vector<KeychainItem>& items) {
        bool found = false;
        for (auto& item : items) {
            if (!matches(item, identity)) continue;
            // Only the data is replaced; accessibility is used just for an item added below. With
            // the group left open, items of that service and account in several groups all get the
            // new data.
            item.data = data;
            found = true;
        }
        if (!found) {
            items.push_back({*identity.service, *identity.account, identity.accessGroup.value_or(defaultAccessGroup_),
                             data, accessibility});
        }
        return KeychainStatus::success;
    });
}

KeychainStatus Keychain::update(const KeychainQuery& query, const foundation::Data& data) {
    return change(directory_, file_, [&](std::vector<KeychainItem>& items) {
        bool found = false;
        for (auto& item : items) {
            if (!matches(item, query)) continue;
            item.data = data;
            found = true;
        }
        return found ? KeychainStatus::success : KeychainStatus::itemNotFound;
    });
}

KeychainResult<KeychainItem> Keychain::copyMatching(const KeychainQuery& query) const {
    auto items = load(file_);
    if (!items) return {KeychainStatus::decode, std::nullopt};
    for (auto& item : *items) {
        if (matches(item, query)) return {KeychainStatus::success, std::move(item)};
    }
    return {KeychainStatus::itemNotFound, std::nullopt};
}

KeychainStatus Keychain::exists(const KeychainQuery& query) const { return copyMatching(query).status; }

KeychainStatus Keychain::deleteMatching(const KeychainQuery& query) {
    return change(directory_, file_, [&](std::vector<KeychainItem>& items) {
        const auto before = items.size();
        items.erase(std::remove_if(items.begin(), items.end(), [&](const KeychainItem& i) { return matches(i, query); }),
                    items.end());
        return items.size() == before ? KeychainStatus::itemNotFound : KeychainStatus::success;
    });
}

KeychainStatus Keychain::deleteItem(const std::string& service, const std::string& account,
                                    const std::string& accessGroup) {
    // All three attributes are set, so an empty accessGroup matches only items whose group is
    // empty, rather than any group.
    return deleteMatching(KeychainQuery{service, account, accessGroup});
}

KeychainStatus Keychain::transact(const std::function<KeychainStatus(std::vector<KeychainItem>&)>& step) {
    // An exception thrown by step leaves change before save, so the stored items stay as they
    // were.
    return change(directory_, file_, step);
}

}  // namespace security
