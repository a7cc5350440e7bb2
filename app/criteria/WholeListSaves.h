#pragma once
// The saves of one list of the profile that the server takes whole (the spoken languages, the
// job-search criteria), in the order the student made them. Each save is a change of the list,
// not the list itself: it leaves in its turn among the writes on the list (the registry's turns),
// built then from her last list before it, so an edit made while another was on its way keeps both.
// The list's state lives in the registry alone (WritesOnTheirWay::state): her change from the
// moment she makes it, her last list while the list is unsettled (a save on its way, its outcome
// unknown, a lost try that may still land), the server's once settled. A screen reads `latest()`
// to show and compare its choice, `answered()` for what the server holds, and follows `changes()`
// to show them again as they move.
// The saves belong to the session they were made in and are in the registry of her writes from
// the moment she makes them (WritesOnTheirWay): a logout waits for them, one that has not left
// when the session ends never leaves, logged, and the program's end keeps the list as her saves
// leave it for the next launch. Main queue only.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "UserProfileService/UserProfile.h"
#include "UserProfileService/UserProfileServiceError.h"
#include "app/core/EndedByItsRead.h"
#include "app/core/KeptRequest.h"
#include "app/core/SessionIdentity.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/core/SignedInProfile.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Unit.h"

namespace kestrova::criteria_detail {

// Logs that saves of `list` made in an earlier session were dropped (no student is named).
void logListSavesDropped(const char* list, std::size_t count);

// Follows the profiles of the environment's session manager: `shown` with the one it holds now,
// then with each change, once per session manager (`followed` keeps the subscription).
struct FollowedSession {
    std::weak_ptr<const void> manager;
    reactive::AnyCancellable following;
};
void followSessionProfiles(FollowedSession& followed, std::function<void(const UserProfile&)> shown);

template <class List>
class WholeListSaves {
public:
    using Change = std::function<void(List&)>;
    using Read = List (*)(const UserProfile&);
    using Send = reactive::AnyPublisher<UserProfile, UserProfileServiceError> (*)(const List&);
    using OnSaved = std::function<void(const UserProfile&)>;
    using OnEnd = std::function<void(bool failed)>;
    // Her change of the list as the program's end keeps it for the next launch: the list she left
    // and, when known, the list it was made from (what the server held as far as the app knew).
    using Carry = KeptRecord (*)(const List& list, const std::optional<List>& before);
    // Whether two lists send the same: a read of the server decides by the fields a save sends,
    // never by what the server adds to them (names, search keys).
    using Same = bool (*)(const List&, const List&);

    WholeListSaves(const char* name, Read read, Send send, Carry carry, Same same = nullptr)
        : name_(name), read_(read), send_(send), carry_(carry), same_(same ? same : &equal) {}

    // Her last list: the registry's state of it, her saves on their way included; the session's
    // profile while the registry knows nothing of it.
    List latest() {
        followTheSession();
        if (auto list = WritesOnTheirWay::shared().state<List>(name_)) return *list;
        return sessionList();
    }

    // What the server holds as far as the app knows, without her saves on their way.
    List answered() {
        followTheSession();
        if (auto list = WritesOnTheirWay::shared().serverState<List>(name_)) return *list;
        return sessionList();
    }

    // Fires once `latest()` or `answered()` may have changed through the saves: one made, built,
    // answered or refused, one never sent forgotten, the registry's view of the list moved. A
    // change of the session's profile is the session's own to tell.
    reactive::AnyPublisher<reactive::Unit, reactive::Never> changes() const { return changed_.eraseToAnyPublisher(); }

    // Makes the change. Once its answer lands (for the session that made it), the answered
    // profile is in the session before `onSaved`; `onEnd` follows, with whether it failed. A save
    // whose answer was lost ends once a read of the profile shows what the server holds: as saved,
    // or, when the read does not show it, unfailed without `onSaved` (the registry tells her it
    // may not have been saved). A refusal is told as `telling` says: by the screen that made the
    // save while it is up (its `onEnd` runs first), else by the registry, where she is.
    void save(Change change, OnSaved onSaved, OnEnd onEnd, WritesOnTheirWay::Telling telling = {}) {
        make(std::move(change), std::move(onSaved), std::move(onEnd), std::move(telling), false);
    }

    // A save the last run's end kept, made again at the launch as a save of this run: the list as
    // her saves left it then, saved whole in its place among the list's saves, and kept by the
    // registry with its record from now on, so that a quit before its answer keeps it again.
    // Its entry in the registry; none once it has ended already.
    // `change` builds it from the list the server holds when it leaves.
    std::optional<WritesOnTheirWay::Id> carryOver(Change change, OnEnd onEnd) {
        // The run that sent it may have left a try the server is still to act on.
        WritesOnTheirWay::shared().mayLandLate(name_, currentSession(), kept_detail::mainScheduler().now());
        // Built on what the server holds now: her last list is what the run that kept it knew.
        return make(std::move(change), nullptr, std::move(onEnd), {}, true);
    }

    // A save told to nobody, built as `change` says when it leaves; its entry, none once it ended.
    std::optional<WritesOnTheirWay::Id> saveChange(Change change, OnEnd onEnd) {
        return make(std::move(change), nullptr, std::move(onEnd), {}, false);
    }

    // The list as her save left it, checked and saved whole again should an earlier try land after
    // it; what the quit keeps of it is the list's record, with the list it was made from.
    // `before`, that list: a server that holds neither it nor hers was changed elsewhere since,
    // and keeps what it holds.
    WritesOnTheirWay::LastChange lastChangeOf(const List& list, const std::optional<List>& before = std::nullopt) {
        WritesOnTheirWay::LastChange change{
            profileReadBack([read = read_, same = same_, list](const UserProfile& server) { return same(read(server), list); }),
            [this, list] { saveChange([list](List& saved) { saved = list; }, nullptr); }, carry_(list, before)};
        // Settled by the registry's read: the list the read found is the server's, its names
        // included, and what the screens show from now on.
        change.settled = [this](bool) {
            if (const auto profile = signedInProfile()) WritesOnTheirWay::shared().serverShows(name_, read_(*profile));
            changed_.send();
        };
        if (before) {
            change.before = profileReadBack(
                [read = read_, same = same_, before = *before](const UserProfile& server) { return same(read(server), before); });
        }
        return change;
    }

private:
    // Once it left: the list it was built from and the list it sent, kept with what the program's
    // end keeps of it for as long as the registry keeps the save.
    struct Sent {
        std::optional<List> before;
        std::optional<List> list;
    };
    struct Save {
        Change change;
        OnSaved onSaved;
        OnEnd onEnd;
        SessionIdentity session;
        // Built on the server's list, not on hers: a save a launch carried.
        bool onTheServers = false;
        WritesOnTheirWay::Id entry = 0;
        std::shared_ptr<Sent> sent = std::make_shared<Sent>();
    };

    std::optional<WritesOnTheirWay::Id> make(Change change, OnSaved onSaved, OnEnd onEnd, WritesOnTheirWay::Telling telling,
                                             bool onTheServers) {
        followTheSession();
        auto& writes = WritesOnTheirWay::shared();
        // A carried save shows her change on the server's list, read before the entry makes the
        // list unsettled.
        std::optional<List> onServer;
        if (onTheServers) {
            onServer = answered();
            change(*onServer);
        }
        auto save = std::make_shared<Save>(Save{std::move(change), std::move(onSaved), std::move(onEnd), currentSession(), onTheServers});
        save->entry = writes.made(WriteKind::listSave, save->session, std::move(telling), [this] {
            // Never left: its session ended first.
            logListSavesDropped(name_, 1);
            changed_.send();
        });
        // Read by the list as the save leaves it, once it is built (`leave`): before, nothing of it
        // can be on the server.
        writes.onThing(save->entry, name_, profileReadBack([read = read_, same = same_, sent = save->sent](const UserProfile& server) {
            return sent->list && same(read(server), *sent->list);
        }));
        // Every screen of the list shows her change at once, on her last list until it is built.
        if (onServer) {
            writes.herChange(save->entry, *onServer);
        } else {
            writes.herChangeOnHerLast<List>(save->entry, save->change, [this] { return sessionList(); });
        }
        watchTheList();
        writes.keepAtTheEnd(save->entry, [this, session = save->session, sent = save->sent]() -> std::optional<KeptRecord> {
            if (!isCurrentSession(session)) return std::nullopt;
            // Her change leads from the list it was built from (not built yet: what the server
            // holds) to the list her saves leave, never the server's list a read found without it.
            return carry_(latest(), sent->list ? sent->before : std::optional<List>(answered()));
        });
        const auto entry = save->entry;
        writes.whenItsTurn(entry, [this, save] { leave(save); });
        changed_.send();
        if (!writes.has(entry)) return std::nullopt;
        return entry;
    }

    // Its turn came: built from her last list before it, and sent.
    void leave(const std::shared_ptr<Save>& save) {
        auto& writes = WritesOnTheirWay::shared();
        const auto entry = save->entry;
        if (!isCurrentSession(save->session)) {
            // Its session changed hands while it waited: it never leaves under another's.
            logListSavesDropped(name_, 1);
            writes.dropped(entry);
            changed_.send();
            return;
        }
        // A save whose outcome is still unknown is part of her last list.
        List list = save->onTheServers ? answered() : writes.herLastBefore<List>(entry).value_or(answered());
        save->sent->before = list;
        save->change(list);
        save->sent->list = list;
        writes.herChange(entry, list);
        // Taken as the request leaves: its answer is published only to the session it left from.
        const SessionOwner sender = sessionOwner();
        // A lost answer proves nothing: the server's list is read back before she is told anything.
        // It shows the save when it holds the list sent, her change on what it holds, or her last
        // list, built on this one (a save of hers after it may have landed first).
        writes.readBackWith(entry, profileReadBack([this, change = save->change, list](const UserProfile& server) {
            const List held = read_(server);
            List again = held;
            change(again);
            const auto last = WritesOnTheirWay::shared().herLast<List>(name_);
            return same_(held, list) || same_(again, held) || (last && same_(held, *last));
        }));
        writes.lastChangeIs(entry, lastChangeOf(list, save->sent->before));
        auto lost = endedByItsRead(entry, [this, save](KeptEnd settled) { settledByRead(save, !settled.failed); });
        keepUntilDone(
            send_(list),
            [this, save, sender](const UserProfile& profile) {
                publishProfile(profile, sender);
                auto& writes = WritesOnTheirWay::shared();
                const List held = read_(profile);
                writes.herChange(save->entry, held);
                writes.serverShows(name_, held);
                writes.lastChangeIs(save->entry, lastChangeOf(held, save->sent->before));
                changed_.send();
                if (save->onSaved) save->onSaved(profile);
            },
            [this, save, endLost = std::move(lost.onEnd)](KeptEnd end) {
                if (end.outcomeUnknown) return endLost(end);
                // A refused save leaves her last list as it was before it: the registry drops it.
                changed_.send();
                if (save->onEnd) save->onEnd(end.failed);
            },
            std::move(lost.as)
                .on(name_, profileReadBack([read = read_, same = same_, list](const UserProfile& server) { return same(read(server), list); }))
                .kept(carry_(list, save->sent->before)));
    }

    // The read-back of a save whose answer was lost put the server's profile in the session: the
    // lists follow it, and she is told as the answer would have told her. A read that showed nothing
    // is told by the registry; her screen takes it as not refused.
    void settledByRead(const std::shared_ptr<Save>& save, bool done) {
        const auto profile = signedInProfile();
        if (done && profile) {
            auto& writes = WritesOnTheirWay::shared();
            const List held = read_(*profile);
            writes.herChange(save->entry, held);
            writes.lastChangeIs(save->entry, lastChangeOf(held, save->sent->before));
        }
        changed_.send();
        if (done && profile && save->onSaved) save->onSaved(*profile);
        // A read that does not show it may have come before the server acted: never a failure.
        if (save->onEnd) save->onEnd(false);
    }

    List sessionList() const {
        const auto profile = signedInProfile();
        return profile ? read_(*profile) : List{};
    }

    // Every profile the session holds is what the server last showed of the list.
    void followTheSession() {
        followSessionProfiles(session_, [this](const UserProfile& profile) {
            auto& writes = WritesOnTheirWay::shared();
            const List held = read_(profile);
            if (const auto known = writes.serverState<List>(name_); !known || !(*known == held)) writes.serverShows(name_, held);
        });
    }

    // The screens follow the registry's view of the list and its state: each change moves what
    // they show.
    void watchTheList() {
        if (std::exchange(watching_, true)) return;
        WritesOnTheirWay::shared().watch(name_, token_, [this](const WritesOnTheirWay::ThingView&) { changed_.send(); });
    }

    static bool equal(const List& one, const List& other) { return one == other; }

    const char* name_;
    Read read_;
    Send send_;
    Carry carry_;
    Same same_;
    FollowedSession session_;
    bool watching_ = false;
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
    reactive::PassthroughSubject<reactive::Unit> changed_;
};

}  // namespace kestrova::criteria_detail
