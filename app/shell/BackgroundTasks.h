#pragma once
// Time the app asks for to finish work once it leaves the foreground (the analytics upload, after
// the writes queued before it). A phone keeps an app running until such a task ends; the program
// keeps that promise when it ends: it waits for the open tasks, a few seconds at most, before it
// goes. Work queued just before quitting (a logout's reset of the analytics traits) is then done,
// not lost, and the next launch does not start from what the student left behind.
#include <cstddef>
#include <memory>
#include <mutex>
#include <set>

#include "Analytics/BackgroundTaskHost.h"

namespace kestrova {

class BackgroundTasks : public std::enable_shared_from_this<BackgroundTasks> {
public:
    // Begins and ends tasks of this set; a task never expires while the program runs. Both may be
    // called from any thread.
    BackgroundTaskHost host();
    std::size_t openCount() const;
    // Pumps the main queue (the end of a task may be delivered there) until no task is open or the
    // seconds have passed; false when some are still open.
    bool waitUntilEnded(double seconds);

    // How long the program's end waits for them.
    static constexpr double kTerminationWait = 5;

private:
    mutable std::mutex mutex_;
    std::set<BackgroundTaskHost::Identifier> open_;
    BackgroundTaskHost::Identifier next_ = 1;  // 0 is no task
};

}  // namespace kestrova
