#pragma once
// The saves of one list of the profile that the server takes whole (the spoken languages, the
// job-search criteria), in the order the student made them. Each save is a change of the list,
// not the list itself: it leaves once the answer to the save before it has landed, built then
// from the list as that answer left it, so an edit made while another was on its way keeps both.
// A screen reads `latest()`, the list as her saves leave it, those on their way included, to
// show and compare its choice, and follows `changes()` to show it again as saves come and go.
// The saves belong to the session's hand they were made in: a logout waits for them
// (`whenAllAnswered`), and one still waiting when the session changes hands anyway never leaves,
// logged. Main queue only.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "UserProfileService/UserProfile.h"
#include "UserProfileService/UserProfileServiceError.h"
#include "app/core/KeptRequest.h"
#include "app/core/SignedInProfile.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Unit.h"

namespace kestrova::criteria_detail {

// Which session a save was made in: the session manager of the environment and its hand.
struct ListSaveSession {
    std::weak_ptr<const void> sessionManager;
    std::optional<std::uint64_t> hand;
    static ListSaveSession now();
    bool isCurrent() const;
};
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

    WholeListSaves(const char* name, Read read, Send send) : name_(name), read_(read), send_(send) {}

    // The session's list with the changes on their way applied in the order they were made.
    List latest() {
        const auto run = current();
        List list = base(run.get());
        if (run) {
            for (const auto& queued : run->queue) queued->change(list);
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
    // profile is in the session before `onSaved`; `onEnd` follows, with whether it failed.
    void save(Change change, OnSaved onSaved, OnEnd onEnd) {
        auto run = current();
        if (!run) run_ = run = std::make_shared<Run>(Run{ListSaveSession::now(), {}, std::nullopt, std::nullopt});
        run->queue.push_back(std::make_shared<Queued>(Queued{std::move(change), std::move(onSaved), std::move(onEnd), false}));
        sendNext(run);
        changed_.send();
    }

    // Whether a save of the current session is still waiting or on its way.
    bool hasSavesOnTheirWay() {
        const auto run = current();
        return run && !run->queue.empty();
    }

    // Calls `done` once no save of the current session is waiting or on its way (at once if none
    // is), or once the session changed hands.
    void whenAllAnswered(std::function<void()> done) {
        if (!done) return;
        if (!hasSavesOnTheirWay()) {
            done();
            return;
        }
        answeredWaiters_.push_back(std::move(done));
    }

    // Forgets the saves of the current session that never left, logged; returns how many.
    std::size_t abandonUnsent() {
        const auto run = current();
        if (!run) return 0;
        std::size_t unsent = 0;
        std::erase_if(run->queue, [&](const std::shared_ptr<Queued>& queued) {
            if (queued->sent) return false;
            ++unsent;
            return true;
        });
        if (unsent > 0) logListSavesDropped(name_, unsent);
        if (unsent > 0) changed_.send();
        tellIfAllAnswered();
        return unsent;
    }

private:
    struct Queued {
        Change change;
        OnSaved onSaved;
        OnEnd onEnd;
        bool sent = false;
    };
    struct Run {
        ListSaveSession session;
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
        if (run_->session.isCurrent()) return run_;
        std::size_t unsent = 0;
        for (const auto& queued : run_->queue) unsent += queued->sent ? 0 : 1;
        if (unsent > 0) logListSavesDropped(name_, unsent);
        run_.reset();
        tellIfAllAnswered();
        return nullptr;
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
        List list = base(run.get());
        queued->change(list);
        // Taken as the request leaves: its answer is published only to the session it left from.
        const SessionOwner sender = sessionOwner();
        keepUntilDone(
            send_(list),
            [this, run, queued, sender](const UserProfile& profile) {
                publishProfile(profile, sender);
                run->answered = read_(profile);
                run->sessionAfterAnswer = signedInProfile();
                landed(*run, queued);
                changed_.send();
                if (queued->onSaved) queued->onSaved(profile);
            },
            [this, run, queued](bool failed) {
                landed(*run, queued);
                // A refused save leaves the lists shown before its refusal is told.
                changed_.send();
                if (queued->onEnd) queued->onEnd(failed);
                if (current() == run) sendNext(run);
                tellIfAllAnswered();
            });
    }

    void tellIfAllAnswered() {
        if (answeredWaiters_.empty() || (run_ && !run_->queue.empty())) return;
        for (const auto& done : std::exchange(answeredWaiters_, {})) done();
    }

    static void landed(Run& run, const std::shared_ptr<Queued>& queued) {
        if (!run.queue.empty() && run.queue.front() == queued) run.queue.pop_front();
    }

    const char* name_;
    Read read_;
    Send send_;
    std::shared_ptr<Run> run_;
    std::vector<std::function<void()>> answeredWaiters_;
    reactive::PassthroughSubject<reactive::Unit> changed_;
};

}  // namespace kestrova::criteria_detail
