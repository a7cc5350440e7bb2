/*
 * Counts pending tasks under a mutex and releases waiters when the count reaches zero. Copies of a
 * group share one State, which holds the count, the blocked threads' condition and the callbacks
 * stored by notify(). Callbacks are posted to their queues after the mutex is released.
 */
#include "platform/dispatch/DispatchGroup.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace dispatch {

struct DispatchGroup::State {
    std::mutex mutex;
    std::condition_variable empty;
    long pending = 0;
    std::vector<std::pair<DispatchQueue, std::function<void()>>> waiting;
};

DispatchGroup::DispatchGroup() : state_(std::make_shared<State>()) {}

void DispatchGroup::enter() const {
    std::lock_guard lock(state_->mutex);
    ++state_->pending;
}

void DispatchGroup::leave() const {
    std::vector<std::pair<DispatchQueue, std::function<void()>>> ready;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->pending == 0) throw std::logic_error("DispatchGroup::leave without a matching enter");
        // Swapping empties the list, so each callback is posted once even if the group is entered
        // again later.
        if (--state_->pending == 0) ready.swap(state_->waiting);
    }
    state_->empty.notify_all();
    for (auto& [queue, work] : ready) queue.async(std::move(work));
}

void DispatchGroup::async(const DispatchQueue& queue, std::function<void()> work) const {
    // Entering before the work is queued means a notify() right after this call already sees it as
    // pending.
    enter();
    queue.async([group = *this, work = std::move(work)] {
        // The destructor leaves the group even when work throws.
        struct Leave {
            const DispatchGroup& group;
            ~Leave() { group.leave(); }
        } leave{group};
        work();
    });
}

void DispatchGroup::notify(const DispatchQueue& queue, std::function<void()> work) const {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->pending > 0) {
            state_->waiting.emplace_back(queue, std::move(work));
            return;
        }
    }
    queue.async(std::move(work));
}

bool DispatchGroup::wait(double timeoutSeconds) const {
    std::unique_lock lock(state_->mutex);
    // Clamping makes a negative timeout a plain check of the count and keeps huge values from
    // overflowing the clock arithmetic.
    return state_->empty.wait_for(lock, std::chrono::duration<double>(std::clamp(timeoutSeconds, 0.0, 1e7)),
                                  [&] { return state_->pending == 0; });
}

}  // namespace dispatch
