/*
 * Buffers log entries and uploads the oldest ones in batches on a repeating timer. Entries arrive
 * through submit, which hops to the executor; the timer also only queues a flush there, so the
 * buffer needs no lock. A successful upload hops back to the executor to remove its batch, and a
 * failed one leaves it for the next firing. Timer state is separate and guarded by a mutex, since
 * scene callbacks and timer firings can come from different threads.
 */
#include "monitoring/LogsUploader.h"

#include <cmath>

#include "NetworkKit/JSONParameterEncoder.h"
#include "platform/foundation/Weakly.h"

namespace kestrova {

void SaveLogsForm::encode(coding::Encoder& encoder) const { encoder.container().encode("logs", logs); }

Route saveLogsRoute(const SaveLogsForm& form) {
    return Route(Route::Base::apiGateway(), "/kestrova.mobile.v1/MobileService/SaveLogs", HTTPMethod::post,
                 std::nullopt, HttpTask::requestEncodable(form, JSONParameterEncoder::defaultSnakeCaseEncoder()),
                 RedirectHandler::follow);
}

// Calls new directly because the constructor is private and out of reach for std::make_shared.
// Shared ownership is required: weak_from_this yields an empty pointer without it.
std::shared_ptr<LogsUploader> LogsUploader::make(Network network, std::shared_ptr<Executor> executor,
                                                 dispatch::AnyScheduler timerScheduler) {
    return std::shared_ptr<LogsUploader>(
        new LogsUploader(std::move(network), std::move(executor), std::move(timerScheduler)));
}

// nextDeadline_ reads the member timerScheduler_, which is initialised first because it is
// declared first in the class. Reversing those declarations would read an unconstructed scheduler.
LogsUploader::LogsUploader(Network network, std::shared_ptr<Executor> executor, dispatch::AnyScheduler timerScheduler)
    : network_(std::move(network)),
      executor_(std::move(executor)),
      timerScheduler_(std::move(timerScheduler)),
      nextDeadline_(timerScheduler_.now() + flushInterval) {}

LogsUploader::~LogsUploader() {
    std::lock_guard lock(timerMutex_);
    if (flushTimer_) flushTimer_->cancel();
}

void LogsUploader::submit(Log log) {
    executor_->execute(
        foundation::weakly(this, [log = std::move(log)](LogsUploader& self) mutable { self.add(std::move(log)); }));
}

// An entry equal to one still buffered is dropped, so the same message logged twice within one
// second with the same data is kept once. The deque holds the order and the set answers
// membership; both must change together.
void LogsUploader::add(Log log) {
    if (!members_.insert(log).second) return;
    logs_.push_back(std::move(log));
    while (logs_.size() > bufferLimit) {
        // Erase from the set first, while front() still refers to the entry.
        members_.erase(logs_.front());
        logs_.pop_front();
    }
}

void LogsUploader::flush() {
    if (logs_.empty()) return;
    SaveLogsForm form;
    // With 70 entries and every upload accepted before the next firing, the batches are 30, 30 and
    // 10.
    const std::size_t count = std::min(logs_.size(), batchLimit);
    form.logs.assign(logs_.begin(), logs_.begin() + static_cast<std::ptrdiff_t>(count));
    std::weak_ptr<LogsUploader> weak = weak_from_this();
    // Shared so that the callback and the queued removal use one copy of what was sent, whatever
    // the buffer holds by then.
    auto batch = std::make_shared<std::vector<Log>>(form.logs);
    // Replacing the subscription cancels an upload still in flight; its outcome is never seen.
    cancellable_ = network_.apiRequest(saveLogsRoute(form))
                       .sink(
                           [weak, batch](reactive::Completion<NetworkError> completion) {
                               if (completion.isFailure()) return;  // the batch stays for a later firing
                               if (auto self = weak.lock()) {
                                   self->executor_->execute([weak, batch] {
                                       if (auto again = weak.lock()) again->removeAccepted(*batch);
                                   });
                               }
                           },
                           [](reactive::Unit) {});
}

void LogsUploader::removeAccepted(const std::vector<Log>& batch) {
    for (const auto& log : batch) {
        // An entry that overflow has already dropped is gone from the set, so the search through
        // the deque is skipped.
        if (members_.erase(log) == 0) continue;
        for (auto it = logs_.begin(); it != logs_.end(); ++it) {
            if (*it == log) {
                logs_.erase(it);
                break;
            }
        }
    }
}

void LogsUploader::fire() {
    executor_->execute(foundation::weakly(this, &LogsUploader::flush));
}

void LogsUploader::sceneDidBecomeActive() {
    std::lock_guard lock(timerMutex_);
    if (flushTimer_) return;
    const double now = timerScheduler_.now();
    if (now >= nextDeadline_) {
        // Missed deadlines collapse into one firing now; the schedule keeps its phase.
        fire();
        // With a deadline of 30 and now at 95, floor(65 / 30) + 1 is 3, so the deadline moves to
        // 120 and the timer first fires in 25 seconds.
        nextDeadline_ += flushInterval * (std::floor((now - nextDeadline_) / flushInterval) + 1);
    }
    std::weak_ptr<LogsUploader> weak = weak_from_this();
    flushTimer_ = timerScheduler_.scheduleRepeating(nextDeadline_ - now, flushInterval, [weak] {
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard lock(self->timerMutex_);
            // Advances by the interval instead of reading the clock, so a late firing does not
            // shift the phase that a later resume relies on.
            self->nextDeadline_ += flushInterval;
        }
        self->fire();
    });
}

// nextDeadline_ is kept, so resuming before it waits only for the time that remains.
void LogsUploader::sceneWillResignActive() {
    std::lock_guard lock(timerMutex_);
    if (!flushTimer_) return;
    flushTimer_->cancel();
    flushTimer_.reset();
}

std::future<std::vector<Log>> LogsUploader::bufferedLogs() {
    auto promise = std::make_shared<std::promise<std::vector<Log>>>();
    auto future = promise->get_future();
    std::weak_ptr<LogsUploader> weak = weak_from_this();
    // The promise is fulfilled even if the uploader is gone, with an empty list. Do not wait on
    // the future from the executor's own serial queue: the work that fulfils it could not run.
    executor_->execute([weak, promise] {
        auto self = weak.lock();
        promise->set_value(self ? std::vector<Log>(self->logs_.begin(), self->logs_.end()) : std::vector<Log>{});
    });
    return future;
}

}  // namespace kestrova
