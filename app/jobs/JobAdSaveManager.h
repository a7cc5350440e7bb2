#pragma once
// The one place that saves, unsaves and dismisses job ads. Optimistic: the success is announced
// before the server call starts and a failure later if it fails, on one shared stream of results,
// so every screen showing the same job ad stays in step without knowing about the others.
// The main coordinator creates the one instance of the signed-in flow and hands it on.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "Analytics/TrackingEvent.h"
#include "JobService/JobAdModel.h"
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

    reactive::PassthroughSubject<ActionResult> actionResultSubject;
    // The subject with consecutive equal results delivered once.
    reactive::AnyPublisher<ActionResult, reactive::Never> actionResult;

    // Announces the success at once, then starts the request. Keep the cancellable as long as the
    // outcome matters: releasing it cancels the request, its tracking and any failure result. The
    // screens use `perform`: a request that was sent runs to its end.
    [[nodiscard]] reactive::AnyCancellable action(const Action& action, const JobAdModel& jobAd);
    // The same, for a caller that its own optimistic result may release (a list row removed by a
    // save or a dismiss): the manager keeps the request until its outcome has been handled, so the
    // server still hears it.
    void perform(const Action& action, const JobAdModel& jobAd);

private:
    reactive::AnyCancellable start(const Action& action, const JobAdModel& jobAd, std::function<void()> onEnd);

    std::map<std::uint64_t, reactive::AnyCancellable> keptRequests_;
    std::uint64_t nextRequestId_ = 0;
};

// The recommendation facts a job ad's tracking carries; empty for an ad that came with none.
TrackingEvent::RecoData jobAdRecoData(const JobAdModel& jobAd);

}  // namespace kestrova
