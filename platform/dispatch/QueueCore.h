#pragma once
// Internal to the dispatch layer: the object a DispatchQueue handle shares.
#include <functional>
#include <memory>
#include <string>

#include "platform/dispatch/Scheduler.h"

namespace dispatch::detail {

class QueueCore {
public:
    virtual ~QueueCore() = default;
    virtual const std::string& label() const = 0;
    virtual bool isMain() const = 0;
    virtual bool isConcurrent() const = 0;
    virtual bool isCurrent() const = 0;
    virtual TimeInterval now() const = 0;
    virtual void enqueueAt(TimeInterval deadline, std::function<void()> work) = 0;
    virtual void sync(const std::function<void()>& work) = 0;
    // See DispatchQueue::runIfIdle; queues that cannot lend the caller's thread say false.
    virtual bool runIfIdle(const std::function<void()>& work) {
        (void)work;
        return false;
    }
};

std::shared_ptr<QueueCore> makeThreadQueue(std::string label, bool concurrent);
std::shared_ptr<QueueCore> mainQueueCore();

// Work ready or running on a queue other than the main one (see OffMainWork).
void offMainWorkBegan();
void offMainWorkEnded();

// Seconds of the steady clock since the first call in this process.
TimeInterval steadySeconds();

// Which queues the calling thread is running work of, innermost first.
class CurrentQueueFrame {
public:
    explicit CurrentQueueFrame(const void* queue);
    ~CurrentQueueFrame();
    CurrentQueueFrame(const CurrentQueueFrame&) = delete;
    CurrentQueueFrame& operator=(const CurrentQueueFrame&) = delete;
    static bool contains(const void* queue);

private:
    const void* queue_;
    CurrentQueueFrame* previous_;
};

[[noreturn]] void syncOnCurrentQueue(const std::string& label);

}  // namespace dispatch::detail
