#pragma once
// Runs work later, one item at a time, in submission order.
#include <functional>

#include "platform/dispatch/Scheduler.h"

namespace kestrova {

class AnalyticsExecutor {
public:
    virtual ~AnalyticsExecutor() = default;
    virtual void execute(std::function<void()> work) = 0;
};

// Over a serial scheduler: the analytics queue in the app, a virtual-time scheduler in tests.
class AnalyticsSerialExecutor final : public AnalyticsExecutor {
public:
    explicit AnalyticsSerialExecutor(dispatch::AnyScheduler dispatcher) : dispatcher(std::move(dispatcher)) {}
    void execute(std::function<void()> work) override { dispatcher.schedule(std::move(work)); }

    dispatch::AnyScheduler dispatcher;
};

}  // namespace kestrova
