#pragma once
// The one place that saves, unsaves and dismisses job ads. Optimistic: the success is announced
// before the server call starts and a failure later if it fails, on one shared stream of results,
// so every screen showing the same job ad stays in step without knowing about the others.
// The main coordinator creates the one instance of the signed-in flow and hands it on.
//
// Actions on one job ad reach the server in the order the student made them: the next one for an
// ad leaves only once the answer to the one before has landed, so the server ends in the state the
// screens show. The manager also keeps what the flow knows of its applications: which one is on its
// way (a second one for the same ad is refused meanwhile) and which the server accepted.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "Analytics/TrackingEvent.h"
#include "JobService/JobAdModel.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/PassthroughSubject.h"

namespace kestrova {

class JobAdSaveManager : public std::enable_shared_from_this<JobAdSaveManager> {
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

        static ActionResult success(Action action, JobAdModel jobAd) { return {Kind::success, action, std::move(jobAd)}; }
        static ActionResult failure(Action action, JobAdModel jobAd) { return {Kind::failure, action, std::move(jobAd)}; }
        // The saved state the result implies: a success gives what was asked for, a failure the
        // state from before (for a dismiss, the one of the ad as the caller passed it).
        bool isSaved() const;
        bool operator==(const ActionResult&) const = default;
    };

    // Create it with std::make_shared: failures reach the stream only while the manager lives.
    JobAdSaveManager();
    ~JobAdSaveManager();

    reactive::PassthroughSubject<ActionResult> actionResultSubject;
    // The subject with consecutive equal results delivered once.
    reactive::AnyPublisher<ActionResult, reactive::Never> actionResult;
    // The real outcome of each action once the server answered: `success` when it accepted,
    // `failure` when it did not, on the main queue. A list that must show what the server holds
    // reloads on these, not on the optimistic results.
    reactive::PassthroughSubject<ActionResult> answeredSubject;
    reactive::AnyPublisher<ActionResult, reactive::Never> answered;

    // Announces the success at once, then starts the request. Keep the cancellable as long as the
    // outcome matters: releasing it cancels the request, its tracking and any failure result. The
    // screens use `perform`: a request that was sent runs to its end.
    [[nodiscard]] reactive::AnyCancellable action(const Action& action, const JobAdModel& jobAd);
    // What the screens call: the success is announced at once; the request runs to its end
    // whatever becomes of the caller, and leaves after the answer of the ad's action before it.
    void perform(const Action& action, const JobAdModel& jobAd);
    // Whether an action for the ad is on its way (sent or waiting for the one before).
    bool hasActionOnItsWay(const foundation::UUID& jobAdId) const;

    // Applications. `beginApplication` answers false, and nothing is recorded, while an application
    // to the ad is on its way or after the server accepted one; `endApplication` when its answer
    // landed. The day of an accepted application comes from the did-apply notification.
    bool beginApplication(const foundation::UUID& jobAdId);
    void endApplication(const foundation::UUID& jobAdId);
    bool isApplying(const foundation::UUID& jobAdId) const;
    std::optional<foundation::Date> applicationDate(const foundation::UUID& jobAdId) const;

private:
    struct Queued;
    reactive::AnyCancellable start(const Action& action, const JobAdModel& jobAd);
    void send(const std::shared_ptr<Queued>& queued);
    void landed(const foundation::UUID& jobAdId);

    // The actions of each ad, the one on its way first.
    std::map<foundation::UUID, std::deque<std::shared_ptr<Queued>>> queues_;
    // Applications on their way, with the session's hand they were sent from.
    std::map<foundation::UUID, std::optional<std::uint64_t>> applying_;
    std::map<foundation::UUID, foundation::Date> applied_;
    reactive::AnyCancellable applications_;
};

// The recommendation facts a job ad's tracking carries; empty for an ad that came with none.
TrackingEvent::RecoData jobAdRecoData(const JobAdModel& jobAd);

}  // namespace kestrova
