#pragma once
// The keys of the student's creates whose outcome is unknown (sent, then a time-out or a lost
// connection), by what they create: a create of the same kind and content, from whichever form,
// carries the same key while that outcome is unknown, so that the platform keeps one record for
// what she meant once, however many forms she typed it in. A key is kept for the session it was
// sent in, until its create has a known outcome.
//
//     const auto digest = createDigest(form);
//     const auto key = CreateKeys::shared().keyFor(CreateKind::experience, digest).value_or(UUID::random());
//     ... unknown outcome:  CreateKeys::shared().outcomeUnknown(CreateKind::experience, digest, key, session, form);
//     ... done or refused:  CreateKeys::shared().settle(key);
#include <any>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/core/SessionIdentity.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

enum class CreateKind { experience };

class CreateKeys {
public:
    // The program's one store.
    static CreateKeys& shared();

    // The key of the create of `kind` with this content whose outcome is unknown in the current
    // session; none when there is none (a new create then takes a new key).
    std::optional<foundation::UUID> keyFor(CreateKind kind, const std::string& digest);
    // The create of `kind` with this content, sent with `key` in `session`, ended without an answer;
    // `content` is what it sent (for a form that brings it back) and `replaces` the keys it named;
    // `before`, the ids of what of its kind she had as it first left (none: not known), so that an
    // identical record she had already is never taken for what it made, in this run or the next.
    void outcomeUnknown(CreateKind kind, const std::string& digest, const foundation::UUID& key,
                        const SessionIdentity& session, std::any content = {},
                        std::vector<foundation::UUID> replaces = {}, std::string sent = {},
                        std::optional<std::vector<std::string>> before = std::nullopt);

    // A create whose outcome is unknown, as it was sent.
    struct Unknown {
        foundation::UUID key;
        std::string digest;
        std::any content;
        std::vector<foundation::UUID> replaces;
        // What it sent, in its own encoding: all a launch after a quit has of it.
        std::string sent{};
        std::optional<std::vector<std::string>> before{};
    };
    // The latest create of `kind` whose outcome is unknown in the current session; none when there
    // is none.
    std::optional<Unknown> latestUnknown(CreateKind kind);
    // Every one of `kind` whose outcome is unknown in the current session, the latest last.
    std::vector<Unknown> unknown(CreateKind kind);
    // The create sent with `key` has a known outcome (done, or refused): the next create of that
    // content is a new one.
    void settle(const foundation::UUID& key);

    // What a quit keeps of a create whose outcome is unknown, for the next launch of the same
    // session: a create's key belongs to what she creates, whichever run brings its form back.
    struct Carried {
        CreateKind kind;
        std::string digest;
        foundation::UUID key;
        std::string sent;
        std::vector<foundation::UUID> replaces;
        // None: the run that kept it did not say (an older carry file).
        std::optional<std::vector<std::string>> before{};
        bool operator==(const Carried&) const = default;
    };
    // Those of `session` that said what they sent, in the order they were kept.
    std::vector<Carried> carried(const SessionIdentity& session);
    // A launch still hers hands one back: the current session's from now on.
    void carryOver(Carried create);
    // Heard on the thread of the change, outside the store's lock, whenever a create becomes unknown
    // or known: what a quit would keep of them has changed. One listener; an empty one stops it.
    void onChange(std::function<void()> changed);

private:
    struct Entry {
        CreateKind kind;
        std::string digest;
        foundation::UUID key;
        SessionIdentity session;
        std::any content;
        std::vector<foundation::UUID> replaces;
        std::string sent{};
        std::optional<std::vector<std::string>> before{};
    };
    // Under mutex_: drops the keys of sessions that have ended.
    void dropEndedSessions();

    void changed();

    std::mutex mutex_;
    std::vector<Entry> entries_;
    std::function<void()> changed_;
};

// What a create's content is known by: its encoding (the same record always encodes its members in
// the same order), hashed. Two contents that differ in anything the platform receives differ.
std::string createDigestOfText(const std::string& encoded);
template <class Form>
std::string createDigest(const Form& form) {
    return createDigestOfText(coding::JSONEncoder().encodeToString(form));
}

}  // namespace kestrova
