#pragma once
// The saves of one list of the profile that the server takes whole (the spoken languages, the
// job-search criteria), in the order the student made them. Each save is a change of the list,
// not the list itself: it leaves once the answer to the save before it has landed, built then
// from the list as that answer left it, so an edit made while another was on its way keeps both.
// A screen reads `latest()`, the list as her saves leave it, those on their way included, to
// show and compare its choice, and follows `changes()` to show it again as saves come and go.
// While the registry holds the list unsettled (a save on its way, its outcome unknown, a lost try
// that may still land), her last list is what every screen shows and what her next save is built
// from, never the server's list a read found without it; once settled, the server's.
// The saves belong to the session they were made in and are in the registry of her writes from
// the moment she makes them (WritesOnTheirWay): a logout waits for them, one that has not left
// when the session ends never leaves, logged, and the program's end keeps the list as her saves
// leave it for the next launch. Main queue only.
#include <algorithm>
#include <cstdint>
#include <deque>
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
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Unit.h"

namespace kestrova::criteria_detail {

// Logs that saves of `list` made in an earlier session were dropped (no student is named).
void logListSavesDropped(const char* list, std::size_t count);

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

    // Her last list, with the changes not yet built applied in the order they were made.
    List latest() {
        const auto run = current();
        List list = herLast(run.get());
        if (run) {
            for (const auto& queued : run->queue) {
                if (!queued->sent) queued->change(list);
            }
        }
        return list;
    }

    // The list as the answered saves left it, without those on their way: what the server holds.
    List answered() { return base(current().get()); }

    // Fires once `latest()` or `answered()` may have changed through the saves: one queued, one
    // answered, one refused, unsent ones forgotten. A change of the session's profile is the
    // session's own to tell.
    reactive::AnyPublisher<reactive::Unit, reactive::Never> changes() const { return changed_.eraseToAnyPublisher(); }

    // Queues the change. Once its answer lands (for the session that made it), the answered
    // profile is in the session before `onSaved`; `onEnd` follows, with whether it failed. A save
    // whose answer was lost ends once a read of the profile shows what the server holds: as saved,
    // or, when the read does not show it, unfailed without `onSaved` (the registry tells her it
    // may not have been saved). A refusal is told as `telling` says: by the screen that made the
    // save while it is up (its `onEnd` runs first), else by the registry, where she is.
    void save(Change change, OnSaved onSaved, OnEnd onEnd, WritesOnTheirWay::Telling telling = {}) {
        auto run = current();
        if (!run) run_ = run = std::make_shared<Run>(Run{currentSession(), {}, std::nullopt, std::nullopt});
        auto queued = std::make_shared<Queued>(
            Queued{std::move(change), std::move(onSaved), std::move(onEnd), false, 0, std::make_shared<Sent>()});
        auto& writes = WritesOnTheirWay::shared();
        std::weak_ptr<Run> weakRun = run;
        std::weak_ptr<Queued> weakQueued = queued;
        queued->entry = writes.made(WriteKind::listSave, run->session, std::move(telling), [this, weakRun, weakQueued] {
            const auto abandoned = weakQueued.lock();
            if (const auto owner = weakRun.lock(); owner && abandoned && std::erase(owner->queue, abandoned) > 0) {
                logListSavesDropped(name_, 1);
                changed_.send();
            }
        });
        // Read by the list as the save leaves it, once it is built (`sendNext`): before, nothing
        // of it can be on the server.
        writes.onThing(queued->entry, name_, profileReadBack([read = read_, same = same_, sent = queued->herList](const UserProfile& server) {
            return sent->list && same(read(server), *sent->list);
        }));
        watchTheList();
        writes.keepAtTheEnd(queued->entry, [this, weakRun, weakQueued, sent = queued->herList]() -> std::optional<KeptRecord> {
            const auto owner = weakRun.lock();
            if (!owner || owner != run_) return std::nullopt;
            const auto mine = weakQueued.lock();
            const bool queuedStill = mine && std::find(owner->queue.begin(), owner->queue.end(), mine) != owner->queue.end();
            // Still queued: her change leads from what the server holds to the list her saves leave.
            if (queuedStill || !sent->list) return carry_(latest(), answered());
            // Its read did not show it, and took it out of the queue: what she wants is still the
            // list it sent, with her saves since, never the server's list it was read with.
            List list = *sent->list;
            for (const auto& later : owner->queue) later->change(list);
            return carry_(list, sent->before);
        });
        run->queue.push_back(std::move(queued));
        sendNext(run);
        changed_.send();
    }

    // A save the last run's end kept, made again at the launch as a save of this run: the list as
    // her saves left it then, saved whole in its place among the list's saves, and kept by the
    // registry with its record from now on, so that a quit before its answer keeps it again.
    // Its entry in the registry; none once it has ended already.
    // `change` builds it from the list the server holds when it leaves.
    std::optional<WritesOnTheirWay::Id> carryOver(Change change, OnEnd onEnd) {
        // The run that sent it may have left a try the server is still to act on.
        WritesOnTheirWay::shared().mayLandLate(name_, currentSession(), kept_detail::mainScheduler().now());
        // Built from what the server holds now: her last list is what the run that kept it knew.
        mine_.reset();
        return saveChange(std::move(change), std::move(onEnd));
    }

    // A save told to nobody, built as `change` says when it leaves; its entry, none once it ended.
    std::optional<WritesOnTheirWay::Id> saveChange(Change change, OnEnd onEnd) {
        save(std::move(change), nullptr, std::move(onEnd));
        const auto run = current();
        if (!run || run->queue.empty()) return std::nullopt;
        return run->queue.back()->entry;
    }

private:
    std::optional<WritesOnTheirWay::Id> saveWhole(List list, OnEnd onEnd) {
        return saveChange([list = std::move(list)](List& saved) { saved = list; }, std::move(onEnd));
    }

    // The list a save leaves, her last change once the save ends: should an earlier try land after
    // it, the list is read and saved whole again, told to nobody (she heard its outcome already).
    // Given as the save leaves, and again once the server's answer or read says what it holds.
    void lastChangeIs(WritesOnTheirWay::Id entry, const List& list, const std::optional<List>& before) {
        WritesOnTheirWay::shared().lastChangeIs(entry, lastChangeOf(list, before));
    }

public:
    // The list as her save left it, checked and saved whole again should an earlier try land after
    // it; what the quit keeps of it is the list's record, with the list it was made from.
    // `before`, that list: a server that holds neither it nor hers was changed elsewhere since,
    // and keeps what it holds.
    WritesOnTheirWay::LastChange lastChangeOf(const List& list, const std::optional<List>& before = std::nullopt) {
        WritesOnTheirWay::LastChange change{
            profileReadBack([read = read_, same = same_, list](const UserProfile& server) { return same(read(server), list); }),
            [this, list] { saveWhole(list, nullptr); }, carry_(list, before)};
        // Settled by the registry's read: the server's list is what the screens show from now on.
        change.settled = [this](bool) {
            mine_.reset();
            changed_.send();
        };
        if (before) {
            change.before = profileReadBack(
                [read = read_, same = same_, before = *before](const UserProfile& server) { return same(read(server), before); });
        }
        return change;
    }

private:

    struct Sent {
        std::optional<List> before;
        std::optional<List> list;
    };
    struct Queued {
        Change change;
        OnSaved onSaved;
        OnEnd onEnd;
        bool sent = false;
        WritesOnTheirWay::Id entry = 0;
        // Once it left: the list it was built from and the list it sent, kept with what the
        // program's end keeps of it for as long as the registry keeps the save.
        std::shared_ptr<Sent> herList;
    };

    struct Run {
        SessionIdentity session;
        std::deque<std::shared_ptr<Queued>> queue;  // in the order made; the one on its way first
        // The list the last answer held, and the session's profile just after that answer was
        // published: while the session still holds that profile, the answer is the newer of the
        // two (a read-back on its way may keep the session behind it for a moment).
        std::optional<List> answered;
        std::optional<UserProfile> sessionAfterAnswer;
    };

    // The run of the current session; one of an earlier session is forgotten.
    std::shared_ptr<Run> current() {
        if (!run_) return nullptr;
        if (isCurrentSession(run_->session)) return run_;
        std::size_t unsent = 0;
        for (const auto& queued : run_->queue) {
            if (queued->sent) continue;
            ++unsent;
            WritesOnTheirWay::shared().dropped(queued->entry);
        }
        if (unsent > 0) logListSavesDropped(name_, unsent);
        run_.reset();
        return nullptr;
    }

    // Her last list while the registry holds the list unsettled, else what the server holds.
    List herLast(const Run* run) const {
        if (mine_ && isCurrentSession(mine_->session) && WritesOnTheirWay::shared().view(name_).unsettled) return mine_->list;
        return base(run);
    }

    // The screens follow the registry's view of the list: settling it changes what they show, and
    // her last list is the server's from then on (a list set meanwhile by other means included).
    void watchTheList() {
        if (std::exchange(watching_, true)) return;
        WritesOnTheirWay::shared().watch(name_, token_, [this](const WritesOnTheirWay::ThingView& view) {
            if (!view.unsettled) mine_.reset();
            changed_.send();
        });
    }

    List base(const Run* run) const {
        const auto profile = signedInProfile();
        if (run && run->answered && profile == run->sessionAfterAnswer) return *run->answered;
        return profile ? read_(*profile) : List{};
    }

    void sendNext(const std::shared_ptr<Run>& run) {
        if (run->queue.empty() || run->queue.front()->sent) return;
        const auto queued = run->queue.front();
        queued->sent = true;
        // Built from her last list: a save whose outcome is still unknown is part of it.
        List list = herLast(run.get());
        queued->herList->before = list;
        queued->change(list);
        queued->herList->list = list;
        mine_ = Mine{run->session, list};
        // Taken as the request leaves: its answer is published only to the session it left from.
        const SessionOwner sender = sessionOwner();
        // A lost answer proves nothing: the server's list is read back before she is told anything,
        // and the saves after it wait for that read, to be built from what the server holds.
        auto& writes = WritesOnTheirWay::shared();
        writes.readBackWith(queued->entry, profileReadBack([read = read_, same = same_, change = queued->change, list](const UserProfile& server) {
            const List held = read(server);
            List again = held;
            change(again);
            return same(held, list) || same(again, held);
        }));
        lastChangeIs(queued->entry, list, queued->herList->before);
        auto lost = endedByItsRead(queued->entry, [this, run, queued](KeptEnd settled) { settledByRead(run, queued, !settled.failed); });
        keepUntilDone(
            send_(list),
            [this, run, queued, sender](const UserProfile& profile) {
                publishProfile(profile, sender);
                lastChangeIs(queued->entry, read_(profile), queued->herList->before);
                run->answered = read_(profile);
                run->sessionAfterAnswer = signedInProfile();
                mine_ = Mine{run->session, read_(profile)};
                landed(*run, queued);
                changed_.send();
                if (queued->onSaved) queued->onSaved(profile);
            },
            [this, run, queued, endLost = std::move(lost.onEnd)](KeptEnd end) {
                if (end.outcomeUnknown) return endLost(end);
                landed(*run, queued);
                // A refused save leaves her last list as it was before it.
                if (end.failed) mine_ = Mine{run->session, queued->herList->before.value_or(base(run.get()))};
                // A refused save leaves the lists shown before its refusal is told.
                changed_.send();
                if (queued->onEnd) queued->onEnd(end.failed);
                if (current() == run) sendNext(run);
            },
            std::move(lost.as)
                .on(name_, profileReadBack([read = read_, same = same_, list](const UserProfile& server) { return same(read(server), list); }))
                .kept(carry_(list, queued->herList->before)));
    }

    // The read-back of a save whose answer was lost put the server's profile in the session: the
    // lists follow it, and she is told as the answer would have told her. A read that showed nothing
    // is told by the registry; her screen takes it as not refused.
    void settledByRead(const std::shared_ptr<Run>& run, const std::shared_ptr<Queued>& queued, bool done) {
        landed(*run, queued);
        changed_.send();
        if (done) {
            lastChangeIs(queued->entry, answered(), queued->herList->before);
            mine_ = Mine{run->session, answered()};
        }
        if (done && queued->onSaved) {
            if (const auto profile = signedInProfile()) queued->onSaved(*profile);
        }
        // A read that does not show it may have come before the server acted: never a failure.
        if (queued->onEnd) queued->onEnd(false);
        if (current() == run) sendNext(run);
    }

    static void landed(Run& run, const std::shared_ptr<Queued>& queued) {
        if (!run.queue.empty() && run.queue.front() == queued) run.queue.pop_front();
    }

    static bool equal(const List& one, const List& other) { return one == other; }

    const char* name_;
    Read read_;
    Send send_;
    Carry carry_;
    Same same_;
    std::shared_ptr<Run> run_;
    // Her last list as the last save built or its answer left it, with the session it is of; read
    // only while the registry holds the list unsettled, forgotten once it settles it.
    struct Mine {
        SessionIdentity session;
        List list;
    };
    std::optional<Mine> mine_;
    bool watching_ = false;
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
    reactive::PassthroughSubject<reactive::Unit> changed_;
};

}  // namespace kestrova::criteria_detail
