#include "app/shell/BackgroundTasks.h"

#include <string>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/TerminationSignals.h"

namespace kestrova {

BackgroundTaskHost BackgroundTasks::host() {
    std::weak_ptr<BackgroundTasks> weak = weak_from_this();
    BackgroundTaskHost host;
    host.beginBackgroundTask = [weak](const std::string&, std::function<void()>) -> BackgroundTaskHost::Identifier {
        auto self = weak.lock();
        if (!self) return 0;
        std::lock_guard lock(self->mutex_);
        const auto identifier = self->next_++;
        self->open_.insert(identifier);
        return identifier;
    };
    host.endBackgroundTask = [weak](BackgroundTaskHost::Identifier identifier) {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->mutex_);
            self->open_.erase(identifier);
        }
        // A wait for the tasks pumps the main queue and looks again after its work: this wakes it.
        dispatch::DispatchQueue::main().async([] {});
    };
    return host;
}

std::size_t BackgroundTasks::openCount() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

bool BackgroundTasks::waitUntilEnded(double seconds) {
    if (openCount() == 0) return true;
    // A second Ctrl-C while the program ends cuts the wait short: what is open is kept as a
    // quit keeps it.
    return dispatch::MainQueue::runUntil([this] { return openCount() == 0 || ui::terminationHurried(); }, seconds) &&
           openCount() == 0;
}

}  // namespace kestrova
