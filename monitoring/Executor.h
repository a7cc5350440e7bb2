#pragma once
// Runs work later, never on the caller's stack: the buffers of monitoring and analytics each
// keep their state on one serial queue through it.
#include <functional>

#include "platform/dispatch/Scheduler.h"

namespace kestrova {

class Executor {
public:
    virtual ~Executor() = default;
    virtual void execute(std::function<void()> work) = 0;
};

// Over a serial scheduler (a serial queue in the programs, a virtual-time or main-queue scheduler
// in tests): work runs one item at a time, in submission order.
class SerialExecutor final : public Executor {
public:
    explicit SerialExecutor(dispatch::AnyScheduler dispatcher) : dispatcher(std::move(dispatcher)) {}
    void execute(std::function<void()> work) override { dispatcher.schedule(std::move(work)); }

    dispatch::AnyScheduler dispatcher;
};

}  // namespace kestrova
