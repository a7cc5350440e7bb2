#pragma once
// Keeps log entries in memory and, every 30 seconds while the scene is active, posts up to 30 of
// them to SaveLogs; entries leave the buffer only once the server has accepted them.
#include <cstddef>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "NetworkKit/Network.h"
#include "monitoring/Executor.h"
#include "monitoring/Log.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/reactive/Cancellable.h"

namespace kestrova {

struct SaveLogsForm {
    std::vector<Log> logs;
    void encode(coding::Encoder& encoder) const;
};

Route saveLogsRoute(const SaveLogsForm& form);

class LogsUploader : public std::enable_shared_from_this<LogsUploader> {
public:
    static constexpr double flushInterval = 30;
    static constexpr std::size_t batchLimit = 30;
    // A server that never accepts would otherwise let the buffer grow for the life of the
    // process: beyond this many entries the oldest are dropped.
    static constexpr std::size_t bufferLimit = 1000;

    // The timer is scheduled on `timerScheduler` (a global queue in the app), created paused,
    // with its first deadline one interval from now.
    static std::shared_ptr<LogsUploader> make(Network network, std::shared_ptr<Executor> executor,
                                              dispatch::AnyScheduler timerScheduler);
    ~LogsUploader();
    LogsUploader(const LogsUploader&) = delete;
    LogsUploader& operator=(const LogsUploader&) = delete;

    // Hands add() to the executor without waiting.
    void submit(Log log);
    // Both run on the executor.
    void add(Log log);
    void flush();

    // Resuming a running timer or pausing a paused one does nothing.
    void sceneDidBecomeActive();
    void sceneWillResignActive();

    // The buffer as it is once the work queued before this call has run (oldest first).
    std::future<std::vector<Log>> bufferedLogs();

private:
    LogsUploader(Network network, std::shared_ptr<Executor> executor, dispatch::AnyScheduler timerScheduler);
    void fire();
    void removeAccepted(const std::vector<Log>& batch);

    Network network_;
    std::shared_ptr<Executor> executor_;
    // Touched only on the executor.
    std::deque<Log> logs_;
    std::unordered_set<Log, LogHash> members_;
    std::optional<reactive::AnyCancellable> cancellable_;

    std::mutex timerMutex_;
    dispatch::AnyScheduler timerScheduler_;
    double nextDeadline_;
    std::shared_ptr<dispatch::ScheduledCancellable> flushTimer_;
};

}  // namespace kestrova
