/*
 * Remembers the keys of creates whose outcome is unknown, so that the same kind and digest lead
 * back to the same key. outcomeUnknown and carryOver store an entry, settle removes it by key, and
 * the other lookups hand out copies. Each entry belongs to a session and is dropped when a later
 * call finds another session current. The calls that store or settle notify the listener after
 * they release the mutex.
 */
#include "app/core/CreateKeys.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

namespace kestrova {

CreateKeys& CreateKeys::shared() {
    static CreateKeys keys;
    return keys;
}

// The caller must hold mutex_. Dropping entries here does not notify the listener.
void CreateKeys::dropEndedSessions() {
    const SessionIdentity now = currentSession();
    std::erase_if(entries_, [&](const Entry& entry) { return !(entry.session == now); });
}

std::optional<foundation::UUID> CreateKeys::keyFor(CreateKind kind, const std::string& digest) {
    std::lock_guard lock(mutex_);
    dropEndedSessions();
    // Searches from the front, so of several entries with this kind and digest the oldest gives
    // the key.
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return entry.kind == kind && entry.digest == digest; });
    if (found == entries_.end()) return std::nullopt;
    return found->key;
}

void CreateKeys::outcomeUnknown(CreateKind kind, const std::string& digest, const foundation::UUID& key,
                                const SessionIdentity& session, std::any content, std::vector<foundation::UUID> replaces,
                                std::string sent, std::optional<std::vector<std::string>> before) {
    {
        // The lock ends with this block because changed() takes mutex_ itself.
        std::lock_guard lock(mutex_);
        dropEndedSessions();
        // A session that ended while the create was on its way keeps nothing.
        if (!(session == currentSession())) return;
        // The latest last: the one a new form brings back.
        std::erase_if(entries_, [&](const Entry& entry) { return entry.key == key; });
        entries_.push_back({kind, digest, key, session, std::move(content), std::move(replaces), std::move(sent), std::move(before)});
    }
    changed();
}

std::optional<CreateKeys::Unknown> CreateKeys::latestUnknown(CreateKind kind) {
    std::lock_guard lock(mutex_);
    dropEndedSessions();
    // Searches from the back for the newest: A, B and then A again are stored as B, A, so A is
    // found when the kinds match.
    const auto found = std::find_if(entries_.rbegin(), entries_.rend(), [&](const Entry& entry) { return entry.kind == kind; });
    if (found == entries_.rend()) return std::nullopt;
    return Unknown{found->key, found->digest, found->content, found->replaces, found->sent, found->before};
}

std::vector<CreateKeys::Unknown> CreateKeys::unknown(CreateKind kind) {
    std::lock_guard lock(mutex_);
    dropEndedSessions();
    std::vector<Unknown> out;
    for (const auto& entry : entries_) {
        if (entry.kind == kind) out.push_back({entry.key, entry.digest, entry.content, entry.replaces, entry.sent, entry.before});
    }
    return out;
}

void CreateKeys::settle(const foundation::UUID& key) {
    {
        std::lock_guard lock(mutex_);
        // A key that is not stored changes nothing and does not wake the listener.
        if (std::erase_if(entries_, [&](const Entry& entry) { return entry.key == key; }) == 0) return;
    }
    changed();
}

// Does not drop ended sessions, so the entries of a session that is no longer current can still be
// read until another call drops them. Entries with nothing in sent are left out.
std::vector<CreateKeys::Carried> CreateKeys::carried(const SessionIdentity& session) {
    std::lock_guard lock(mutex_);
    std::vector<Carried> out;
    for (const auto& entry : entries_) {
        if (entry.session == session && !entry.sent.empty()) out.push_back({entry.kind, entry.digest, entry.key, entry.sent, entry.replaces, entry.before});
    }
    return out;
}

void CreateKeys::carryOver(Carried create) {
    {
        std::lock_guard lock(mutex_);
        dropEndedSessions();
        std::erase_if(entries_, [&](const Entry& entry) { return entry.key == create.key; });
        // Filed under the session current now, whichever one it came from. The content does not
        // travel along, so readers get an empty std::any.
        entries_.push_back({create.kind, std::move(create.digest), create.key, currentSession(), std::any{}, std::move(create.replaces),
                            std::move(create.sent), std::move(create.before)});
    }
    changed();
}

void CreateKeys::onChange(std::function<void()> changed) {
    std::lock_guard lock(mutex_);
    changed_ = std::move(changed);
}

void CreateKeys::changed() {
    // Copied under the lock and called without it, so the listener may call back into this object.
    std::function<void()> listener;
    {
        std::lock_guard lock(mutex_);
        listener = changed_;
    }
    if (listener) listener();
}

std::string createDigestOfText(const std::string& encoded) {
    // Sixteen hex digits and the terminator. A hash of 0x1f for a 5-byte text gives
    // "000000000000001f:5"; the length keeps texts of different sizes apart even when their hashes
    // are equal.
    std::array<char, 17> hex{};
    std::snprintf(hex.data(), hex.size(), "%016zx", std::hash<std::string>{}(encoded));
    return std::string(hex.data()) + ":" + std::to_string(encoded.size());
}

}  // namespace kestrova
