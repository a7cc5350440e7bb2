/*
 * Keeps a process-wide clock in seconds and, per thread, a linked list of the queues whose work is
 * running, built from nested frame objects.
 */
#include "platform/dispatch/QueueCore.h"

#include <chrono>
#include <stdexcept>

namespace dispatch::detail {

namespace {
thread_local CurrentQueueFrame* currentFrame = nullptr;
}

TimeInterval steadySeconds() {
    static const auto origin = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
}

CurrentQueueFrame::CurrentQueueFrame(const void* queue) : queue_(queue), previous_(currentFrame) {
    currentFrame = this;
}

// Restores the enclosing frame, so frames must end in reverse order of construction, on the thread
// that made them.
CurrentQueueFrame::~CurrentQueueFrame() { currentFrame = previous_; }

// Searches outer frames too, so a queue still counts as current while its work runs another
// queue's work nested on this thread.
bool CurrentQueueFrame::contains(const void* queue) {
    for (auto* frame = currentFrame; frame != nullptr; frame = frame->previous_) {
        if (frame->queue_ == queue) return true;
    }
    return false;
}

void syncOnCurrentQueue(const std::string& label) {
    throw std::logic_error("DispatchQueue::sync called on queue \"" + label +
                           "\" from work already running on it: this would deadlock");
}

}  // namespace dispatch::detail
