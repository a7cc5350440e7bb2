#include "platform/reactive/detail/SerialGate.h"

namespace reactive::detail {

void SerialGate::run(std::function<void()> work) {
    {
        std::unique_lock lock(mutex_);
        if (running_) {
            if (runner_ != std::this_thread::get_id()) {
                queue_.push_back(std::move(work));
                return;
            }
            // Nested call from the running work itself: behave like a plain call.
            lock.unlock();
            work();
            return;
        }
        running_ = true;
        runner_ = std::this_thread::get_id();
    }
    for (;;) {
        try {
            work();
        } catch (...) {
            // Leave the gate usable; whatever is queued runs with the next caller.
            std::lock_guard lock(mutex_);
            running_ = false;
            runner_ = std::thread::id();
            throw;
        }
        std::lock_guard lock(mutex_);
        if (queue_.empty()) {
            running_ = false;
            runner_ = std::thread::id();
            return;
        }
        work = std::move(queue_.front());
        queue_.pop_front();
    }
}

}  // namespace reactive::detail
