#pragma once
// The one place that saves, unsaves and dismisses job ads. Optimistic: the success is announced
// before the server call starts and a failure later if it fails, on one shared stream of results,
// so every screen showing the same job ad stays in step without knowing about the others.
// The main coordinator creates the one instance of the signed-in flow and hands it on.
//
// An action belongs to the moment the student made it: a screen takes its `Ticket` at the tap or
// the swipe, which fixes the action's session and its place among the ad's actions, whatever delay
// the screen then gives it before `perform`. Actions on one job ad reach the server in that order:
// the next one for an ad leaves only once the answer to the one before has landed (the registry of
// her writes gives each ad its turns), so the server ends in the state the screens show, and the
// screens hear where the ad's actions ended (a failure that later actions replaced is not
// announced). Where an ad stands (saved or not, the ad as she saw it, what the server last said) is
// the registry's state of the ad, never a copy kept here: every screen reads it through `view`. An
// action whose answer was lost and whose read-back did not find it carried out is neither: its
// outcome stays unknown, shown as she made it, until a read when a screen of the ad appears (or a
// logout) settles it; its entry in the registry stays open until then, so that a logout waits for
// it and a quit keeps it.
// Before a logout or the program's end, the actions screens still hold are let go at once
// (`sendPending`), so that they leave for the student who made them, under her session. The
// manager also keeps what the flow knows of its applications: which one is on its way (a second
// one for the same ad is refused meanwhile) and which the server accepted.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Analytics/TrackingEvent.h"
#include "app/core/SessionIdentity.h"
#include "app/core/WritesOnTheirWay.h"
#include "JobService/JobAdModel.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/PassthroughSubject.h"

namespace kestrova {

class JobAdSaveManager : public std::enable_shared_from_this<JobAdSaveManager> {
    struct Queued;

public:
    class Action {
    public:
        enum class Kind { save, unsave, dismiss };
        static Action save(TrackingEvent::JobScreenContext context) { return {Kind::save, context}; }
        static Action unsave(TrackingEvent::JobScreenContext context) { return {Kind::unsave, context}; }
        static Action dismiss() { return {Kind::dismiss, std::nullopt}; }

        Kind kind() const { return kind_; }
        // The screen that asked, for save and unsave.
        const std::optional<TrackingEvent::JobScreenContext>& context() const { return context_; }
        bool operator==(const Action&) const = default;

    private:
        Action(Kind kind, std::optional<TrackingEvent::JobScreenContext> context) : kind_(kind), context_(context) {}
        Kind kind_;
        std::optional<TrackingEvent::JobScreenContext> context_;
    };

    struct ActionResult {
        enum class Kind { success, failure };
        Kind kind;
        Action action;
        JobAdModel jobAd;  // as the caller passed it
        // Where the ad's actions ended when that is not the state the failure alone implies (an
        // earlier action of the ad failed too); otherwise absent.
        std::optional<bool> savedAfter;

        static ActionResult success(Action action, JobAdModel jobAd) { return {Kind::success, action, std::move(jobAd), {}}; }
        static ActionResult failure(Action action, JobAdModel jobAd) { return {Kind::failure, action, std::move(jobAd), {}}; }
        // The saved state the result implies: a success gives what was asked for, a failure the
        // state from before (for a dismiss, the one of the ad as the caller passed it), unless
        // `savedAfter` says otherwise.
        bool isSaved() const;
        bool operator==(const ActionResult&) const = default;
    };

    // Create it with std::make_shared: failures reach the stream only while the manager lives.
    JobAdSaveManager();
    ~JobAdSaveManager();

    reactive::PassthroughSubject<ActionResult> actionResultSubject;
    // The subject with consecutive equal results delivered once.
    reactive::AnyPublisher<ActionResult, reactive::Never> actionResult;
    // The real outcome of an ad's actions once the last of them has its answer: `success` when the
    // server accepted that last action, `failure` when it did not, on the main queue. A list that
    // must show what the server holds reloads on these, not on the optimistic results, nor on the
    // answer of an action that later ones on the same ad replace.
    reactive::PassthroughSubject<ActionResult> answeredSubject;
    reactive::AnyPublisher<ActionResult, reactive::Never> answered;

    // Announces the success at once, then starts the request. Keep the cancellable as long as the
    // outcome matters: releasing it cancels the request, its tracking and any failure result. The
    // screens use `perform`: a request that was sent runs to its end.
    [[nodiscard]] reactive::AnyCancellable action(const Action& action, const JobAdModel& jobAd);
    // An action's place and session, taken when the student acts. Move-only; a ticket that goes
    // away unperformed gives its place up, so the ad's later actions do not wait for it.
    class Ticket {
    public:
        Ticket() = default;
        Ticket(Ticket&& other) noexcept = default;
        Ticket& operator=(Ticket&& other) noexcept;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        ~Ticket();

    private:
        friend class JobAdSaveManager;
        Ticket(std::weak_ptr<JobAdSaveManager> manager, std::shared_ptr<Queued> queued)
            : manager_(std::move(manager)), queued_(std::move(queued)) {}
        void giveUp();
        std::weak_ptr<JobAdSaveManager> manager_;
        std::shared_ptr<Queued> queued_;
    };

    // At the student's tap or swipe: the action's analytics facts, its session's hand and its place
    // among the ad's actions. Nothing is announced or sent yet.
    [[nodiscard]] Ticket reserve(const Action& action, const JobAdModel& jobAd);
    // When the screen lets the action go: the success is announced at once unless a later action
    // of the ad was made meanwhile; the request leaves after the answers of the ad's actions made
    // before it and runs to its end whatever becomes of the caller. An action made before the
    // session changed hands is dropped, logged: it never leaves with another session, or none. A
    // ticket `sendPending` already let go is done with: performing it does nothing.
    void perform(Ticket ticket);
    // The two at once, for a screen that sends at the tap.
    void perform(const Action& action, const JobAdModel& jobAd);
    // An action the last run's end kept (`keptRecord`), made again at the launch as one of this
    // run: entered in the registry with its record, in its place among the ad's actions, and let
    // go at once. One whose answer was lost is read back first and sent again only when the ad does
    // not hold what it asked for. Its outcome reaches the screens and the lists as any action's
    // answer does, its success unannounced before it. Its entry in the registry; none, and
    // nothing made, for a record that is not a job ad action.
    std::optional<WritesOnTheirWay::Id> carry(const KeptRecord& record, bool answerLost);
    static KeptRecord keptRecord(const Action& action, const foundation::UUID& jobAdId);
    // Her last answered action on an ad as the last run's quit kept it (`keptRecord`): how a launch
    // checks the ad holds it and makes it again, as this run would. None for another record.
    std::optional<WritesOnTheirWay::LastChange> carriedChange(const KeptRecord& record);
    // The launch handed the registry an ad the last run left unsettled with this record as her last
    // action: until the ad settles (or she acts on it), its view is that action on its way.
    void showCarried(const KeptRecord& record);
    // Whether an action for the ad is on its way (sent, or waiting for the one before or its screen).
    bool hasActionOnItsWay(const foundation::UUID& jobAdId) const;
    // Where the ad's actions of this session end: the last one made while any is on its way, else
    // what the answers left (an action whose outcome is still unknown counts as she made it); none
    // when the student did nothing to the ad in this session.
    std::optional<bool> savedState(const foundation::UUID& jobAdId) const;
    // What every screen of the ad shows: the registry's view of it. While `onItsWay` (an action
    // of hers is waiting, sent, or its outcome is unknown: a lost try may still land, or the read
    // that settles it found no answer yet), `saved` is her last action, shown with its "on its
    // way" mark; once settled, `saved` is what the server holds, her action or, when the server's
    // state stood over it (changed elsewhere, or her action could not be made), the server's.
    // None when she did nothing to the ad in this session: the screen shows the ad as read.
    // A tap acts on what the view shows (save when it shows not saved, unsave when saved).
    struct AdView {
        bool saved = false;
        bool onItsWay = false;
        bool operator==(const AdView&) const = default;
    };
    // The ad as the registry of her writes holds it (WritesOnTheirWay::state on its thing), the one
    // copy of it in the app: each action says at her tap what it changes the ad to, an answer or a
    // read what the server holds. `ad` is the card she acted on, or the ad as read.
    struct AdState {
        bool saved = false;
        JobAdModel ad;
        // Whether the server said so (an answer, a read). Otherwise it is the state the card she
        // acted on had when she first acted, which a refusal leaves standing: it proves nothing about
        // what the server lists.
        bool serverSaid = true;
    };
    std::optional<AdView> view(const foundation::UUID& jobAdId) const;
    // The ads of this session whose view is saved on its way, each as she saw it at her last save:
    // a list of her saved ads shows them with the server's rows until they settle.
    std::vector<JobAdModel> savesOnTheirWay() const;
    // The ad's id each time its view may have changed, on the main queue: a screen of the ad reads
    // `view` again.
    // Once the registry read the ad at the end of its window, the ad's unknown outcome ends at what
    // the server holds (`settleAtServerState`); an answered action the server's state stood over
    // since (changed elsewhere) reaches the screens as the action that leads there would, answered
    // (a save when the server holds the ad saved, else an unsave), on `actionResult` and `answered`.
    reactive::PassthroughSubject<foundation::UUID> viewChanged;
    // Whether a list of her saved ads leaves the ad out although the server's page lists it: an
    // unsave or dismiss on its way (its outcome still unknown included), or one the server
    // accepted after the page may have been read. A refused action leaves the server's row listed.
    bool leftOutOfSavedList(const foundation::UUID& jobAdId) const;
    // An action whose answer was lost, and which the server did not hold yet when read back, may
    // still be carried out: its outcome stays unknown, with no failure announced, until a read
    // shows it. A screen showing the ad reads it again when it appears (the one ad, or every ad
    // whose outcome is unknown); the ad then settles as the read shows, a failure announced then.
    void readAgainIfUnknown(const foundation::UUID& jobAdId);
    void readAgainAllUnknown();
    // Whether the ad's last action has an outcome still unknown.
    bool hasUnknownOutcome(const foundation::UUID& jobAdId) const;
    // The end of an unknown outcome at what the server holds, as the reconciliation of her writes
    // found it once no try could still land (her change not made after its rounds, or the ad
    // changed elsewhere): from now on the ad stands as the server has it, and every screen hears
    // it as the ad's last result: her change's failure on both streams, `savedAfter` the server's
    // state, when the server does not hold what she asked; when it does, its success on `answered`
    // (and on `actionResult` for a carried one, which announced nothing before). Nothing
    // changes while an action of hers on the ad is on its way (its answer will tell) or when no
    // outcome of the ad is unknown. The registry's entry is the caller's to end.
    void settleAtServerState(const foundation::UUID& jobAdId, bool serverSaved);
    // Whether a read of the ad asked for by `readAgainIfUnknown` is still on its way.
    bool isReadingAgain(const foundation::UUID& jobAdId) const;

    // A screen that tells some failures itself (in its own banner) says which, for as long as it
    // holds the cancellable. A failure that no screen up tells is told where she is, by the
    // registry of her writes.
    [[nodiscard]] reactive::AnyCancellable tellsFailures(std::function<bool(const ActionResult&)> which);
    bool isToldByAScreen(const ActionResult& failure) const;

    // Before the session ends (a logout) or the program does: every action of this session that a
    // screen still holds (a card's delay, a swipe's report) is let go now, in its place among its
    // ad's actions, so that all of them leave for the student who made them.
    void sendPending();
    // Every action, from the moment it is made until its answer, is in the registry of what the
    // student did that is on its way (WritesOnTheirWay), which a logout waits on: one that has not
    // left when her session ends gives up its turn there, is logged, and she is told; the
    // program's end keeps it for the next launch.

    // Applications. `beginApplication` answers false, and nothing is recorded, while an application
    // to the ad is on its way or after the server accepted one; `endApplication` when its answer
    // landed. The day of an accepted application comes from the did-apply notification.
    bool beginApplication(const foundation::UUID& jobAdId);
    void endApplication(const foundation::UUID& jobAdId, bool failed = false);
    // Whether an application to the ad failed earlier in this session. A failed one may still have
    // been carried out (its answer lost, or the server acting after the app gave up on it): the
    // next one reads the ad back before it is sent.
    bool applicationFailedBefore(const foundation::UUID& jobAdId) const;
    bool isApplying(const foundation::UUID& jobAdId) const;
    // The ad's id each time an application to it leaves or ends, on the main queue: a screen that
    // shows the ad reads `isApplying` again.
    reactive::PassthroughSubject<foundation::UUID> applyingChanged;
    std::optional<foundation::Date> applicationDate(const foundation::UUID& jobAdId) const;

private:
    // Her actions from her tap until their entry in the registry ends (answered, dropped,
    // abandoned, settled by a read), by entry: what each needs until its answer. The registry's
    // turns are the one order among an ad's actions.
    std::map<WritesOnTheirWay::Id, std::shared_ptr<Queued>> actions_;
    // The ad's actions of the current session, in the order made.
    std::vector<std::shared_ptr<Queued>> actionsOn(const foundation::UUID& jobAdId) const;
    // Whether one of them has not had its own answer yet (waiting for its screen or its turn, sent).
    bool actionPending(const foundation::UUID& jobAdId) const;
    // Her last action on the ad whose outcome is unknown; none when none is.
    std::shared_ptr<Queued> unknownOn(const foundation::UUID& jobAdId) const;
    // The ad's state in the registry, of the current session.
    std::optional<AdState> adState(const foundation::UUID& jobAdId) const;
    // A launch knows a carried ad by its id only: it is read, and her state of it takes the ad as read.
    void readCarriedAd(const foundation::UUID& jobAdId);
    reactive::AnyCancellable start(const Action& action, const JobAdModel& jobAd);
    // The action made again for her, as a carried one is (`carry`): no screen made it now.
    // On `jobAd` as she saw it when she made it (known by its id only for a carried one).
    std::optional<WritesOnTheirWay::Id> makeAgain(const Action& action, const JobAdModel& jobAd, bool answerLost);
    // What it changes, her last action on the ad once it ends, should an earlier try land late.
    void noteLastChange(const std::shared_ptr<Queued>& queued);
    WritesOnTheirWay::LastChange actionChange(const Action& action, const JobAdModel& jobAd);
    // The registry read the ad at the end of its window: the server holds her action (`hers`), or
    // holds `serverSaved` over it.
    void settledByTheRegistry(const Action& action, const JobAdModel& jobAd, bool hers, bool serverSaved);
    // The registry's view of the ad reaches the screens (`viewChanged`) from now on.
    void watchInTheRegistry(const foundation::UUID& jobAdId);
    // It leaves in its turn among the ad's writes; a carried one whose answer was lost is read first.
    void send(const std::shared_ptr<Queued>& queued);
    void readThenSend(const std::shared_ptr<Queued>& queued);
    void request(const std::shared_ptr<Queued>& queued);
    void landed(const std::shared_ptr<Queued>& queued, bool failure, bool outcomeUnknown = false);
    // A read of the ad for its unknown outcome: whether the server holds what the action asked.
    void readShows(const std::shared_ptr<Queued>& queued, bool carriedOut);
    void giveUp(const std::shared_ptr<Queued>& queued);
    // Marks it let go and announces its success unless a later action of the ad was made since.
    void release(const std::shared_ptr<Queued>& queued);
    // The session ended before it could leave: it never will, logged.
    void abandon(const std::shared_ptr<Queued>& queued);

    // Applications on their way, with the session they were sent from.
    std::map<foundation::UUID, SessionIdentity> applying_;
    std::map<foundation::UUID, foundation::Date> applied_;
    // Applications that failed, with the session they were sent from.
    std::map<foundation::UUID, SessionIdentity> failedApplications_;
    reactive::AnyCancellable applications_;
    std::map<std::uint64_t, std::function<bool(const ActionResult&)>> tellers_;
    // The ads whose view in the registry is followed, for as long as the manager lives.
    std::map<foundation::UUID, bool> watched_;
    std::shared_ptr<int> watching_ = std::make_shared<int>(0);
    std::uint64_t nextTeller_ = 0;
};

// The recommendation facts a job ad's tracking carries; empty for an ad that came with none.
TrackingEvent::RecoData jobAdRecoData(const JobAdModel& jobAd);

}  // namespace kestrova
